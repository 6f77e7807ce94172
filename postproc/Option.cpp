/*
 * Converts profile options between their stored text and typed values. A table gives each id its
 * caption, type and default text; ToVariant parses an option's own text, or the default when there
 * is no option, into that type. The constructor takes the same path and turns the result back into
 * text, so a new option starts with the value ToVariant reports for a missing one. Header option
 * strings are searched separately, one key at a time.
 */
#include "postproc/Option.h"

#include "postproc/ProfileArchive.h"
#include "postproc/ProfileDocument.h"
#include "postproc/TextNumber.h"

namespace mox::postproc {

using T = OptionVariant::Type;

// The row number is the option id, so the order of the rows is fixed: moving or inserting one
// would give existing ids another type, caption and default.
const OptionInfo COption::kTable[kOptionCount] = {
    {116, T::Str, "no value"}, // "Unbekannte Option"
    {117, T::I4, "1"}, // "Nullpunkt in Zeichnung"
    {118, T::Str, "|MAT=DORVAN"}, // "MPR - Headeroptionen"
    {119, T::Str, nullptr}, // "Kommentarmakro generieren"
    {120, T::R8, "0.00001"}, // "Interpolationsgenauigkeit für Ellipsen"
    {121, T::R8, "0.00001"}, // "Interpolationsgenauigkeit für Splines"
    {122, T::R8, "0.001"}, // "Epsilonbereich für die Zusammenfassung von Elementen"
    {168, T::Str, "1-1"}, // "Optimierung von Konturzugelementen"
    {169, T::Str, "010"}, // "Optimierung von Polygonzugelementen"
    {176, T::R8, "1.0"}, // "MPR-Koordinaten = 'n' * DXF-Koordinaten"
    {205, T::Str, ""}, // "Vor einer Konvertierung zu aktivierende Layer"
};

const ProfileClass COption::kClass{"COption", 1, [] { return std::unique_ptr<CTreeObject>(new COption); }, false};

COption::COption(int id, IProfileDocument* document) : CTreeObject(IsValidId(id) ? id : 0)
{
    OptionVariant v;
    // The variant goes in empty, which makes options 7 and 8 yield their whole default, "1-1" or
    // "010", and not one part of it.
    if (!ToVariant(nullptr, m_type, document, v))
        return;
    switch (v.type) {
    case T::I2:
    case T::I4:
    case T::Bool:
        m_value = std::to_string(v.i);
        break;
    case T::R8:
        m_value = ShortDouble(v.d);
        break;
    case T::Str:
        m_value = v.s;
        break;
    case T::Empty:
        break;
    }
}

void COption::Serialize(ProfileArchive& ar)
{
    CTreeObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteString(m_value);
        return;
    }
    m_value = ar.ReadString();
    if (m_type == 2) {
        if (m_value == "10")
            m_value = "MAT=QUORIN";
        else if (m_value == "60")
            m_value = "MAT=DORVAN";
    }
}

int COption::IdFromCaption(int captionId)
{
    for (int id = kOptionCount - 1; id >= 1; --id)
        if (kTable[id].captionId == captionId)
            return id;
    return 0;
}

bool COption::ToVariant(const COption* option, int id, IProfileDocument* document, OptionVariant& v)
{
    if (id < 0 || id >= kOptionCount) {
        v.Clear();
        return false;
    }
    // Only a missing option asks the document; the text of an existing option goes before the
    // document's precision.
    if (!option && (id == 4 || id == 5) && document) {
        v.Clear();
        v.type = T::R8;
        v.d = document->VtxPrecision(id == 4 ? EntityKind::kEllipse : EntityKind::kSpline);
        return true;
    }
    const char* def = kTable[id].defaultText;
    // Row 3 has a null default, from which std::string must not be built.
    const std::string text = option ? option->m_value : std::string(def ? def : "");

    // Options 7 and 8 hold a flag digit followed by a number. An incoming I2 of 1 asks for the
    // flag, 0 for the rest: "010" gives flag 0 and the number text "10". An empty variant or
    // another I2 value goes on to the whole text below; other types are refused.
    if (id == 7 || id == 8) {
        if (v.type == T::I2 && (v.i == 0 || v.i == 1)) {
            // Read before Clear, which wipes the request together with the old value.
            const bool wantFlag = v.i == 1;
            v.Clear();
            if (wantFlag) {
                v.type = T::Bool;
                v.i = text.empty() ? 0 : ((text[0] - '0') & 1);
            } else {
                v.type = T::I4;
                v.i = text.empty() ? 0 : LeadingInt(std::string_view(text).substr(1));
            }
            return true;
        }
        if (v.type != T::Empty && v.type != T::I2) {
            v.Clear();
            return false;
        }
    }

    const T type = kTable[id].type;
    v.Clear();
    v.type = type;
    switch (type) {
    case T::I2:
    case T::I4:
    case T::Bool:
        v.i = LeadingInt(text);
        break;
    case T::R8:
        v.d = LeadingDouble(text);
        break;
    case T::Str:
        v.s = text;
        break;
    case T::Empty:
        return false;
    }
    return true;
}

// With "|MAT=DORVAN" and the key "MAT", at is 1, eq is 4 and the value runs from 5 to the end. The
// result is a view into text and lives no longer than it.
std::optional<std::string_view> FindHeaderItem(std::string_view text, std::string_view key)
{
    if (key.empty())
        return std::nullopt;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        const std::size_t at = text.find(key, pos);
        if (at == std::string_view::npos)
            return std::nullopt;
        const std::size_t eq = at + key.size();
        // A key begins the text or follows "|" and is followed by "=": "GX" is
        // no item of "|GXY=1" and "MAT=QUORIN" without its "|" still is one.
        if ((at == 0 || text[at - 1] == '|') && eq < text.size() && text[eq] == '=') {
            const std::size_t begin = eq + 1;
            const std::size_t end = text.find('|', begin);
            return text.substr(begin, (end == std::string_view::npos ? text.size() : end) - begin);
        }
        pos = at + 1;
    }
    return std::nullopt;
}

int COption::GetHeaderValue(std::string_view optionText, std::string_view key, std::string& value)
{
    const auto item = FindHeaderItem(optionText, key);
    if (!item) {
        value.clear();
        // -1 keeps a missing key apart from an item with an empty value, whose length is 0.
        return -1;
    }
    value.assign(*item);
    return static_cast<int>(item->size());
}

} // namespace mox::postproc
