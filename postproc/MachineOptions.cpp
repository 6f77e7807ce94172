/*
 * Converts the header option text into the states of the dialog's controls and writes it back.
 * Parse keeps the original text and sets the type first, then the check boxes and combos, and the
 * enabled flags last, since these depend on the type and the FM choice. A change of type goes back
 * to the original text for OP and FM. Build skips disabled controls, so their values drop out of
 * the text.
 */
#include "postproc/MachineOptions.h"

#include "platform/text/UserNumber.h"
#include "postproc/Option.h"
#include "postproc/TextNumber.h"

#include <cctype>

namespace mox::postproc {
namespace {

bool beginsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (prefix.size() > text.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// A '|' starts a new item, so a bar inside a value would split it when the text is read again.
std::string noBars(std::string_view text)
{
    std::string s(text);
    for (char& c : s)
        if (c == '|')
            c = ' ';
    return s;
}

} // namespace

MachineOptions MachineOptions::Parse(std::string_view text)
{
    MachineOptions m;
    m.m_original.assign(text);

    // A missing type opens on DORVAN; a type that matches none of the five is
    // kept unselected rather than taken for another machine.
    m.m_machineType = kDorvan;
    if (const auto mat = FindHeaderItem(text, "MAT")) {
        m.m_machineType = -1;
        if (!mat->empty()) {
            // The stored text may be shortened, and the first match wins: "KV" selects KV-QUORIN.
            // An empty MAT is kept out because it would match the first type.
            for (int i = 0; i < int(kMachineTypes.size()); ++i)
                if (beginsWithNoCase(kMachineTypes[i], *mat)) {
                    m.m_machineType = i;
                    break;
                }
        }
        if (m.m_machineType < 0)
            m.m_unknownType.assign(*mat);
    }

    for (Key k : {O2, O3, O4, O5, INCH, GX, GY, GXY, NA, NE, UP}) {
        const auto v = FindHeaderItem(text, kKeyNames[k]);
        m.m_checked[k] = v && LeadingInt(*v) != 0;
    }
    const auto hp = FindHeaderItem(text, "HP");
    // HP counts as checked when the item is missing, unlike the keys above.
    m.m_checked[HP] = !hp || LeadingInt(*hp) != 0;

    m.fillFamilyCombos();
    if (const auto fw = FindHeaderItem(text, "FW"))
        m.m_fw.assign(*fw);
    m.m_angle = 0;
    if (const auto dw = FindHeaderItem(text, "DW")) {
        // The stored value may lack the degree sign: "+90" matches "+90°". Without a match the
        // first angle stays selected.
        for (int i = 0; i < int(kAngles.size()); ++i)
            if (std::string_view(kAngles[i]).starts_with(*dw)) {
                m.m_angle = i;
                break;
            }
    }
    m.enableControls();
    return m;
}

// The type must be set before, as it decides how many entries FM has: FM=4 is kept for QUORIN, but
// becomes 1 for DORVAN, which has three.
void MachineOptions::fillFamilyCombos()
{
    const auto fm = FindHeaderItem(m_original, "FM");
    m_fm = fm ? LeadingInt(*fm) : 1;
    if (m_fm < 0 || m_fm >= FmEntries())
        m_fm = 1;
    const auto op = FindHeaderItem(m_original, "OP");
    m_op = op ? LeadingInt(*op) : 1;
    if (m_op < 0 || m_op >= OpEntries())
        m_op = 1;
}

// LMR-DORVAN falls under neither flag and keeps MAT alone. FW depends on m_fm, so the combos have
// to be filled first.
void MachineOptions::enableControls()
{
    const bool quorin = IsQuorinFamily();
    const bool dorvan = m_machineType == kDorvan;
    m_enabled.fill(false);
    m_enabled[MAT] = true;
    m_enabled[DW] = quorin;
    for (Key k : {INCH, UP, HP, GX, GY, GXY, OP, O2, FM})
        m_enabled[k] = quorin || dorvan;
    for (Key k : {O3, O4, O5, NA, NE})
        m_enabled[k] = quorin;
    m_enabled[FW] = dorvan && (m_fm == 1 || m_fm == 2);
}

void MachineOptions::ChooseMachineType(int type)
{
    if (type < 0 || type >= int(kMachineTypes.size()))
        return;
    m_machineType = type;
    m_unknownType.clear();
    fillFamilyCombos();
    enableControls();
}

int MachineOptions::Selection(Key key) const
{
    switch (key) {
    case MAT:
        return m_machineType;
    case DW:
        return m_angle;
    case OP:
        return m_op;
    case FM:
        return m_fm;
    default:
        return -1;
    }
}

// An index out of range clears DW, OP or FM to -1, but leaves the machine type as it is.
void MachineOptions::SetSelection(Key key, int index)
{
    switch (key) {
    case MAT:
        ChooseMachineType(index);
        break;
    case DW:
        m_angle = index >= 0 && index < int(kAngles.size()) ? index : -1;
        break;
    case OP:
        m_op = index >= 0 && index < OpEntries() ? index : -1;
        break;
    // Choosing another end position leaves FW enabled or disabled as it was.
    case FM:
        m_fm = index >= 0 && index < FmEntries() ? index : -1;
        break;
    default:
        break;
    }
}

bool MachineOptions::SetFwNumber(std::string_view typed, std::string& refusal)
{
    // m_fw keeps its former text when the input is refused.
    const text::UserNumber n = text::ParseUserNumber(typed);
    if (!n.value) {
        refusal = "Ungültige Zahl [" + std::string(typed) + "]: " + n.reason;
        return false;
    }
    m_fw = n.text;
    return true;
}

// Follows the order of Key, so reordering the enum reorders the text. Parsing an empty text and
// building it again gives "|MAT=DORVAN|INCH=0|UP=0|HP=1|GX=0|GY=0|GXY=0|OP=1|O2=0|FM=1|FW=0". A
// cleared combo is written with an empty value.
std::string MachineOptions::Build() const
{
    std::string out;
    for (int k = 0; k < kKeyCount; ++k) {
        if (!m_enabled[k])
            continue;
        std::string value;
        switch (Key(k)) {
        case MAT:
            value = m_machineType >= 0 ? kMachineTypes[m_machineType] : noBars(m_unknownType);
            break;
        case DW:
            value = m_angle >= 0 ? kAngles[m_angle] : "";
            break;
        case OP:
            value = m_op >= 0 ? std::to_string(m_op) : "";
            break;
        case FM:
            value = m_fm >= 0 ? std::to_string(m_fm) : "";
            break;
        case FW:
            value = noBars(m_fw);
            break;
        default:
            value = m_checked[k] ? "1" : "0";
            break;
        }
        out += '|';
        out += kKeyNames[k];
        out += '=';
        out += value;
    }
    return out;
}

} // namespace mox::postproc
