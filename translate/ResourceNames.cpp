#include "translate/ResourceNames.h"

#include <array>
#include <utility>

namespace mox::translate {

// The numbers are the platform's predefined resource types, so a case value must not be
// renumbered. Each call returns its own string, which the caller may append to.
std::string ResourceTypeName(std::uint16_t type)
{
    switch (type) {
    case 1:
        return "CURSOR Hardware-dependent";
    case 2:
        return "Bitmap resource";
    case 3:
        return "ICON Hardware-dependent";
    case 4:
        return "Menu";
    case 5:
        return "Dialog box";
    case 6:
        return "Stringtable";
    case 7:
        return "Font directory resource";
    case 8:
        return "Font";
    case 9:
        return "Accelerator table";
    case 10:
        return "Application-defined resource";
    case 11:
        return "Message-table entry";
    case 12:
        return "CURSOR Hardware-independent";
    case 14:
        return "ICON Hardware-independent";
    case 16:
        return "Version resource";
    case 19:
        return "Plug and play resource";
    case 20:
        return "VXD";
    case 21:
        return "Animated cursor";
    case 22:
        return "Animated icon";
    case 23:
        return "HTML document";
    // Reached by the gaps in the numbering, such as 13 and 15, and by types above 23, such as the
    // dialog-init type 240. A type row then shows only its bracketed language part.
    default:
        return {};
    }
}

namespace {

// A pair for both tables, but value differs in meaning: a primary language in kLanguages, a whole
// language id in kSubLanguages. The names are string literals, so the pointers stay valid for the
// whole run.
struct Named {
    std::uint16_t value;
    const char* name;
};

// Keyed by primary language only, so languages that share a number share one name: 0x1A reads
// "CROATIAN" here, and the id 0x081A therefore shows as CROATIAN/SERBIAN_LATIN. The rows ascend
// for the reader's sake; the search does not depend on it. Values must stay below 0x400, or the
// masked id could never match them.
constexpr Named kLanguages[] = {
    {0x00, "NEUTRAL"},   {0x01, "ARABIC"},   {0x02, "BULGARIAN"},  {0x03, "CATALAN"},    {0x04, "CHINESE"},
    {0x05, "CZECH"},     {0x06, "DANISH"},   {0x07, "GERMAN"},     {0x08, "GREEK"},      {0x09, "ENGLISH"},
    {0x0A, "SPANISH"},   {0x0B, "FINNISH"},  {0x0C, "FRENCH"},     {0x0D, "HEBREW"},     {0x0E, "HUNGARIAN"},
    {0x0F, "ICELANDIC"}, {0x10, "ITALIAN"},  {0x11, "JAPANESE"},   {0x12, "KOREAN"},     {0x13, "DUTCH"},
    {0x14, "NORWEGIAN"}, {0x15, "POLISH"},   {0x16, "PORTUGUESE"}, {0x18, "ROMANIAN"},   {0x19, "RUSSIAN"},
    {0x1A, "CROATIAN"},  {0x1B, "SLOVAK"},   {0x1C, "ALBANIAN"},   {0x1D, "SWEDISH"},    {0x1E, "THAI"},
    {0x1F, "TURKISH"},   {0x20, "URDU"},     {0x21, "INDONESIAN"}, {0x23, "BELARUSIAN"}, {0x24, "SLOVENIAN"},
    {0x25, "ESTONIAN"},  {0x26, "LATVIAN"},  {0x27, "LITHUANIAN"}, {0x29, "FARSI"},      {0x2A, "VIETNAMESE"},
    {0x2B, "ARMENIAN"},  {0x2C, "AZERI"},    {0x2D, "BASQUE"},     {0x2F, "MACEDONIAN"}, {0x36, "AFRIKAANS"},
    {0x37, "GEORGIAN"},  {0x38, "FAEROESE"}, {0x39, "HINDI"},      {0x3E, "MALAY"},      {0x3F, "KAZAK"},
    {0x41, "SWAHILI"},   {0x43, "UZBEK"},    {0x44, "TATAR"},      {0x45, "BENGALI"},    {0x46, "PUNJABI"},
    {0x47, "GUJARATI"},  {0x48, "ORIYA"},    {0x49, "TAMIL"},      {0x4A, "TELUGU"},     {0x4B, "KANNADA"},
    {0x4C, "MALAYALAM"}, {0x4D, "ASSAMESE"}, {0x4E, "MARATHI"},    {0x4F, "SANSKRIT"},   {0x57, "KONKANI"},
    {0x58, "MANIPURI"},  {0x59, "SINDHI"},   {0x60, "KASHMIRI"},   {0x61, "NEPALI"},
};
// Stops the build when a row is lost or added by accident; change the number together with the
// table. It checks the count only, not the values.
static_assert(std::size(kLanguages) == 69);

// Whole language ids (sub-language << 10 | primary).
constexpr Named kSubLanguages[] = {
    {0x0401, "ARABIC_SAUDI_ARABIA"},
    {0x0801, "ARABIC_IRAQ"},
    {0x0C01, "ARABIC_EGYPT"},
    {0x1001, "ARABIC_LIBYA"},
    {0x1401, "ARABIC_ALGERIA"},
    {0x1801, "ARABIC_MOROCCO"},
    {0x1C01, "ARABIC_TUNISIA"},
    {0x2001, "ARABIC_OMAN"},
    {0x2401, "ARABIC_YEMEN"},
    {0x2801, "ARABIC_SYRIA"},
    {0x2C01, "ARABIC_JORDAN"},
    {0x3001, "ARABIC_LEBANON"},
    {0x3401, "ARABIC_KUWAIT"},
    {0x3801, "ARABIC_UAE"},
    {0x3C01, "ARABIC_BAHRAIN"},
    {0x4001, "ARABIC_QATAR"},
    {0x0404, "CHINESE_TRADITIONAL"},
    {0x0804, "CHINESE_SIMPLIFIED"},
    {0x0C04, "CHINESE_HONGKONG"},
    {0x1004, "CHINESE_SINGAPORE"},
    {0x1404, "CHINESE_MACAU"},
    {0x0407, "GERMAN"},
    {0x0807, "GERMAN_SWISS"},
    {0x0C07, "GERMAN_AUSTRIAN"},
    {0x1007, "GERMAN_LUXEMBOURG"},
    {0x1407, "GERMAN_LIECHTENSTEIN"},
    {0x0409, "ENGLISH_US"},
    {0x0809, "ENGLISH_UK"},
    {0x0C09, "ENGLISH_AUS"},
    {0x1009, "ENGLISH_CAN"},
    {0x1409, "ENGLISH_NZ"},
    {0x1809, "ENGLISH_EIRE"},
    {0x1C09, "ENGLISH_SOUTH_AFRICA"},
    {0x2009, "ENGLISH_JAMAICA"},
    {0x2409, "ENGLISH_CARIBBEAN"},
    {0x2809, "ENGLISH_BELIZE"},
    {0x2C09, "ENGLISH_TRINIDAD"},
    {0x3009, "ENGLISH_ZIMBABWE"},
    {0x3409, "ENGLISH_PHILIPPINES"},
    {0x040A, "SPANISH"},
    {0x080A, "SPANISH_MEXICAN"},
    {0x0C0A, "SPANISH_MODERN"},
    {0x100A, "SPANISH_GUATEMALA"},
    {0x140A, "SPANISH_COSTA_RICA"},
    {0x180A, "SPANISH_PANAMA"},
    {0x1C0A, "SPANISH_DOMINICAN_REPUBLIC"},
    {0x200A, "SPANISH_VENEZUELA"},
    {0x240A, "SPANISH_COLOMBIA"},
    {0x280A, "SPANISH_PERU"},
    {0x2C0A, "SPANISH_ARGENTINA"},
    {0x300A, "SPANISH_ECUADOR"},
    {0x340A, "SPANISH_CHILE"},
    {0x380A, "SPANISH_URUGUAY"},
    {0x3C0A, "SPANISH_PARAGUAY"},
    {0x400A, "SPANISH_BOLIVIA"},
    {0x440A, "SPANISH_EL_SALVADOR"},
    {0x480A, "SPANISH_HONDURAS"},
    {0x4C0A, "SPANISH_NICARAGUA"},
    {0x500A, "SPANISH_PUERTO_RICO"},
    {0x040C, "FRENCH"},
    {0x080C, "FRENCH_BELGIAN"},
    {0x0C0C, "FRENCH_CANADIAN"},
    {0x100C, "FRENCH_SWISS"},
    {0x140C, "FRENCH_LUXEMBOURG"},
    {0x180C, "FRENCH_MONACO"},
    {0x0410, "ITALIAN"},
    {0x0810, "ITALIAN_SWISS"},
    {0x0412, "KOREAN"},
    {0x0413, "DUTCH"},
    {0x0813, "DUTCH_BELGIAN"},
    {0x0414, "NORWEGIAN_BOKMAL"},
    {0x0814, "NORWEGIAN_NYNORSK"},
    {0x0416, "PORTUGUESE_BRAZILIAN"},
    {0x0816, "PORTUGUESE"},
    {0x081A, "SERBIAN_LATIN"},
    {0x0C1A, "SERBIAN_CYRILLIC"},
    {0x041D, "SWEDISH"},
    {0x081D, "SWEDISH_FINLAND"},
    {0x0420, "URDU_PAKISTAN"},
    {0x0820, "URDU_INDIA"},
    {0x0427, "LITHUANIAN"},
    {0x042C, "AZERI_LATIN"},
    {0x082C, "AZERI_CYRILLIC"},
    {0x043E, "MALAY_MALAYSIA"},
    {0x083E, "MALAY_BRUNEI_DARUSSALAM"},
    {0x0443, "UZBEK_LATIN"},
    {0x0843, "UZBEK_CYRILLIC"},
    {0x0860, "KASHMIRI_INDIA"},
    {0x0861, "NEPALI_INDIA"},
};
// The same guard for the sub-language rows. A duplicated id would pass it, and the search would
// return the first of the two.
static_assert(std::size(kSubLanguages) == 89);

} // namespace

std::string LanguageName(std::uint16_t language)
{
    // Drops the 6 sub-language bits: 0x0C07 becomes 0x07, "GERMAN", as do 0x0407 and 0x0807.
    const std::uint16_t primary = language & 0x3FF;
    for (const Named& n : kLanguages)
        if (n.value == primary)
            return n.name;
    return "???";
}

std::string SubLanguageName(std::uint16_t language)
{
    if ((language & 0x3FF) == 0) {
        if (language < 1024)
            return "NEUTRAL";
        if ((language >> 10) == 1)
            return "DEFAULT";
        if ((language >> 10) == 2)
            return "SYS_DEFAULT";
        return "???";
    }
    for (const Named& n : kSubLanguages)
        if (n.value == language)
            return n.name;
    return "???";
}

} // namespace mox::translate
