#pragma once
// The MPR header option string (profile option 2) as the states of the machine
// options dialog's controls, and back: items "|key=value" in the fixed order
// MAT, DW, INCH, UP, HP, GX, GY, GXY, OP, O2, O3, O4, O5, NA, NE, FM, FW, each
// written only while its control is enabled for the machine type.

#include <array>
#include <string>
#include <string_view>

namespace mox::postproc {

class MachineOptions {
public:
    enum Key { MAT, DW, INCH, UP, HP, GX, GY, GXY, OP, O2, O3, O4, O5, NA, NE, FM, FW, kKeyCount };
    static constexpr std::array<const char*, kKeyCount> kKeyNames = {
        "MAT", "DW", "INCH", "UP", "HP", "GX", "GY", "GXY", "OP", "O2", "O3", "O4", "O5", "NA", "NE", "FM", "FW"};

    // Machine types 0-2 form the QUORIN family, 3-4 the DORVAN family.
    static constexpr std::array<const char*, 5> kMachineTypes = {"QUORIN", "KV-QUORIN", "TZ-QUORIN", "DORVAN",
                                                                 "LMR-DORVAN"};
    static constexpr int kDorvan = 3;
    static constexpr int kLmrDorvan = 4;
    static constexpr std::array<const char*, 3> kAngles = {"0°", "+90°", "- 90°"};
    // Caption string ids of the optimisation (OP) and program-end (FM) entries.
    static constexpr std::array<int, 3> kOpQuorin = {249, 250, 251};
    static constexpr std::array<int, 3> kOpDorvan = {252, 253, 254};
    static constexpr std::array<int, 5> kFmQuorin = {212, 213, 214, 215, 216};
    static constexpr std::array<int, 3> kFmDorvan = {217, 218, 219};

    // The controls as the dialog opens on the text.
    static MachineOptions Parse(std::string_view text);

    // The text the dialog writes on OK.
    std::string Build() const;

    // A type chosen in the machine-type combo: the family's entries are chosen
    // anew from the text the dialog was opened with.
    void ChooseMachineType(int type);

    // -1: no type. A stored type that is none of the five is kept as it stands
    // (no type selected) and written back unchanged.
    int MachineType() const { return m_machineType; }
    const std::string& UnknownMachineType() const { return m_unknownType; }
    bool IsQuorinFamily() const { return m_machineType < kDorvan; }
    // Number of entries of the OP and FM combos for the current family.
    int OpEntries() const { return 3; }
    int FmEntries() const { return IsQuorinFamily() ? 5 : 3; }

    bool IsEnabled(Key key) const { return m_enabled[key]; }
    // Check boxes (INCH ... NE): checked state. Combos DW, OP, FM: selection, -1 none.
    bool Checked(Key key) const { return m_checked[key]; }
    void SetChecked(Key key, bool on) { m_checked[key] = on; }
    int Selection(Key key) const;
    void SetSelection(Key key, int index);
    const std::string& FwText() const { return m_fw; }
    void SetFwText(std::string text) { m_fw = std::move(text); }
    // FW as typed: a number (decimal comma or point) is taken with a point;
    // text that is no number is not taken, and `refusal` says why
    // ("Ungültige Zahl [abc]: ...").
    bool SetFwNumber(std::string_view typed, std::string& refusal);

private:
    void fillFamilyCombos();
    void enableControls();

    std::string m_original;
    int m_machineType = kDorvan;
    std::string m_unknownType;
    int m_angle = 0;
    int m_op = 1;
    int m_fm = 1;
    std::string m_fw = "0";
    std::array<bool, kKeyCount> m_checked{};
    std::array<bool, kKeyCount> m_enabled{};
};

} // namespace mox::postproc
