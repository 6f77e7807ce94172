#pragma once
// CIniImport: turns an old INI profile ("MOX.INI", version 4) into a context
// and a conversion profile. The INI file names the folders (into a context),
// the order of the rule sets, the layer names or the extended entity data
// that select drawing entities, and three options; the rules generated from
// them are fixed. The import dialog (CIniImportDlg) shows the two switches
// and asks for the context name; this class does the work.

#include "postproc/Mox4IniFile.h"

#include <cstdint>
#include <optional>
#include <string>

namespace mox::postproc {

class ProfileTree;
struct ProfileNode;

class CIniImport {
public:
    // Reads the file; false when it is no old INI profile: unreadable, no
    // text, or without GLOBAL INI_EEDS or INI_CXVERSION.
    bool Setup(const std::string& iniPath);

    bool EedFlag() const { return m_eed; }
    void SetEedFlag(bool on) { m_eed = on; }
    bool Z3dFlag() const { return m_z3d; }
    void SetZ3dFlag(bool on) { m_z3d = on; }
    // INI_CXVERSION, at most 80 characters.
    const std::string& CxVersion() const { return m_cxVersion; }
    const CMox4IniFile& Ini() const { return m_ini; }

    // Writes the INI file's folders into the named context of the current
    // user (every other setting at its default) and, with makeDefault, makes
    // it the default context. False with the message id in *errorId when the
    // name is refused or the context cannot be written; nothing is written then.
    bool WriteContext(const std::string& contextName, bool makeDefault, int* errorId) const;
    // Generates the sections, rules and options into the profile.
    void GenerateProfile(ProfileTree& tree) const;

    // Option 6 from INI_EPSI and INI_DIGI: 10^-n in plain decimals ("0.001").
    std::string JoinEpsilon() const;

private:
    struct Rule;
    void addRule(ProfileTree& tree, int sectionId, const Rule& rule) const;
    ProfileNode& section(ProfileTree& tree, int id) const;
    std::int32_t basePriority(int sectionId) const;
    std::int32_t priority(int set) const;
    void generateLayerRules(ProfileTree& tree) const;
    void generateEedRules(ProfileTree& tree) const;
    void setOptions(ProfileTree& tree) const;

    CMox4IniFile m_ini;
    bool m_eed = false;
    bool m_z3d = false;
    std::string m_cxVersion;
    std::int32_t m_set[6] = {0, 1, 2, 5, 3, 4}; // SET1 ... SET5 at 1 ... 5
};

} // namespace mox::postproc
