#pragma once
// Loading and storing a profile tree as a profile archive file, with the
// messages of the module's message log.
//
// Layout: DWORD a and the a options; DWORD b and the b children of the
// workpiece section; DWORD m and m times a section object, DWORD k and its k
// children. The two root sections themselves are not stored.

#include "postproc/ProfileMessages.h"
#include "postproc/ProfileTree.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mox::postproc {

class IProfileDocument;
class ProfileArchive;
class FileError;

class ProfileFile {
public:
    // The largest profile file that is read: far beyond any profile, far
    // below what would exhaust memory.
    static constexpr long kMaxFileSize = 64L << 20;

    ProfileFile(ProfileTree& tree, IProfileMessages& messages) : m_tree(tree), m_messages(messages) {}

    void SetDocument(IProfileDocument* document) { m_document = document; }
    void SetIniImport(IIniImport* import) { m_iniImport = import; }
    void SetOverwriteQuestion(OverwriteQuestion ask) { m_ask = std::move(ask); }

    // True when the profile was loaded (or taken over by the old INI import).
    bool ReadProfileFile(const std::string& path);
    // True when the profile was written; the modified mark is cleared only then.
    bool WriteProfileFile();
    // Whether the profile path may be written; a write-protected file only
    // when asked and answered Yes.
    bool CanOverwrite(bool ask);
    void ApplyOptionsToDocument();

    // The default profile's path: the default value of
    // "Software\Dorvan\Mox\Profile", from HKEY_CURRENT_USER, else (absent or
    // empty) from HKEY_LOCAL_MACHINE; empty when there is none.
    static std::string ReadDefaultProfile();
    // Written to HKEY_CURRENT_USER only, the key made when missing.
    static bool WriteDefaultProfile(const std::string& path);

    // The walk of the layout in the archive's direction. Loading throws
    // ArchiveError and leaves what was read in the tree.
    static void SerializeTree(ProfileArchive& ar, ProfileTree& tree);
    static std::vector<std::uint8_t> StoreTree(const ProfileTree& tree);
    static void LoadTree(std::span<const std::uint8_t> bytes, ProfileTree& tree);

private:
    // Message 163 with the file's name, the error and its reason.
    void LogFileError(const FileError& e);

    ProfileTree& m_tree;
    IProfileMessages& m_messages;
    IProfileDocument* m_document = nullptr;
    IIniImport* m_iniImport = nullptr;
    OverwriteQuestion m_ask;
};

} // namespace mox::postproc
