#include "postproc/ProfileFile.h"

#include "platform/registry/RegistryKey.h"
#include "platform/registry/RegistryValue.h"
#include "platform/system/ReplaceFile.h"
#include "postproc/Option.h"
#include "postproc/ProfileArchive.h"
#include "postproc/ProfileDocument.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mox::postproc {
namespace {

// Descriptions go into the message with at most 255 characters.
std::string limitDescription(const std::string& text)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars++ == 255)
            return text.substr(0, i);
    }
    return text;
}

void storeChildren(ProfileArchive& ar, const ProfileNode& node)
{
    ar.WriteDword(static_cast<std::uint32_t>(node.children.size()));
    for (const auto& child : node.children)
        ar.WriteObject(*child);
}

void checkCount(const ProfileArchive& ar, std::uint32_t count)
{
    if (count > ar.Remaining() / ProfileArchive::kMinObjectSize)
        throw ArchiveError(ArchiveError::endOfFile,
                           "Anzahl " + std::to_string(count) + " der Objekte übersteigt das Dateiende");
}

void loadChildren(ProfileArchive& ar, ProfileTree& tree, ProfileNode& node)
{
    // Stored signed; a negative count stands for its absolute value.
    const auto raw = static_cast<std::int32_t>(ar.ReadDword());
    const std::uint32_t count = raw < 0 ? 0u - static_cast<std::uint32_t>(raw) : static_cast<std::uint32_t>(raw);
    checkCount(ar, count);
    for (std::uint32_t i = 0; i < count; ++i)
        tree.AppendChild(node, ar.ReadObject(ProfileArchive::Require::TreeObject));
}

std::vector<std::uint8_t> readWholeFile(const std::string& path)
{
    // Without O_NONBLOCK the open of a FIFO would wait for a writer for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        throw FileError(errno, path);
    // A profile is read only from a regular file of a size a profile can have:
    // a FIFO, a device such as /dev/zero or a huge sparse file would never
    // end or take all memory.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        throw FileError(e, path);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw FileError(0, FileError::invalidFile,
                        S_ISDIR(st.st_mode) ? "ein Ordner, keine Profildatei"
                                            : "keine gewöhnliche Datei (FIFO, Gerät oder Socket), keine Profildatei",
                        path);
    }
    const auto tooLarge = [&] {
        ::close(fd);
        return FileError(EFBIG, FileError::invalidFile,
                         "größer als " + std::to_string(ProfileFile::kMaxFileSize >> 20)
                             + " MB, die Grenze einer Profildatei",
                         path);
    };
    if (st.st_size > ProfileFile::kMaxFileSize)
        throw tooLarge();
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::size_t(st.st_size));
    std::uint8_t buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int e = errno;
            ::close(fd);
            throw FileError(e, path);
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), buf, buf + n);
        // The file may grow while it is read: the limit holds for what is read.
        if (bytes.size() > std::size_t(ProfileFile::kMaxFileSize))
            throw tooLarge();
    }
    ::close(fd);
    return bytes;
}

// The whole profile goes to a temporary file beside the target, which replaces
// the target only once it is complete and on disk: a full disk or a crash
// leaves the former profile as it was.
void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    sys::ReplaceFileError error;
    // A write-protected profile that the user agreed to overwrite becomes writable.
    if (!sys::replaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &error,
                          S_IRUSR | S_IWUSR))
        throw FileError(error.code, path);
}

} // namespace

void ProfileFile::SerializeTree(ProfileArchive& ar, ProfileTree& tree)
{
    if (ar.IsStoring()) {
        storeChildren(ar, tree.OptionsRoot());
        storeChildren(ar, tree.WorkpieceRoot());
        ar.WriteDword(static_cast<std::uint32_t>(tree.TopLevel().size() - 2));
        for (const ProfileNode& node : tree.TopLevel()) {
            if (tree.IsRoot(node))
                continue;
            ar.WriteObject(*node.section);
            storeChildren(ar, node);
        }
        return;
    }
    loadChildren(ar, tree, tree.OptionsRoot());
    loadChildren(ar, tree, tree.WorkpieceRoot());
    const std::uint32_t sections = ar.ReadDword();
    checkCount(ar, sections);
    for (std::uint32_t i = 0; i < sections; ++i) {
        std::unique_ptr<CTreeObject> object = ar.ReadObject(ProfileArchive::Require::Section);
        std::unique_ptr<CSection> section(static_cast<CSection*>(object.release()));
        loadChildren(ar, tree, tree.PlaceSection(std::move(section)));
    }
}

std::vector<std::uint8_t> ProfileFile::StoreTree(const ProfileTree& tree)
{
    ProfileArchive ar;
    SerializeTree(ar, const_cast<ProfileTree&>(tree));
    return ar.Bytes();
}

void ProfileFile::LoadTree(std::span<const std::uint8_t> bytes, ProfileTree& tree)
{
    ProfileArchive ar(bytes);
    SerializeTree(ar, tree);
    // A profile ends with its last section: bytes behind it (a file of NUL
    // bytes reads as empty counts first) are no profile.
    if (ar.Remaining() != 0)
        throw ArchiveError(ArchiveError::generic, std::to_string(ar.Remaining())
                                                      + " Bytes hinter dem Ende des Profils: die Datei ist kein Profil");
}

void ProfileFile::LogFileError(const FileError& e)
{
    const std::string reason = e.systemText() ? m_messages.SystemReason(e.osError()) : std::string(e.what());
    m_messages.Log(3, kMsgFileAccess, {e.fileName(), long(e.osError()), long(e.cause()), limitDescription(reason)});
}

bool ProfileFile::ReadProfileFile(const std::string& path)
{
    if (path.empty()) {
        m_messages.Log(1, kMsgNoProfile, {});
        return false;
    }
    // The file is read into a tree of its own: a profile that cannot be
    // opened leaves the loaded one, its path and its unsaved changes in place.
    ProfileTree loaded;
    try {
        const std::vector<std::uint8_t> bytes = readWholeFile(path);
        LoadTree(bytes, loaded);
        loaded.SetPath(path);
        std::swap(m_tree, loaded);
        ApplyOptionsToDocument();
        return true;
    } catch (const FileError& e) {
        LogFileError(e);
        // (An unattended run's log says it on standard error too.)
        return false;
    } catch (const ArchiveError& e) {
        if (m_iniImport) {
            const std::optional<int> result = m_iniImport->Offer(path, loaded);
            if (result && *result != 0) {
                std::swap(m_tree, loaded);
                return true;
            }
        }
        m_messages.Log(3, kMsgFileFormat,
                       {e.fileName().empty() ? path : e.fileName(), long(e.cause()), limitDescription(e.what())});
        return false;
    }
}

bool ProfileFile::CanOverwrite(bool ask)
{
    const std::string& path = m_tree.Path();
    if (path.empty())
        return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return true;
    // Write-protected: no write permission bits (the read-only attribute),
    // or no write access for this user.
    const bool protectedFile = (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
    if (!protectedFile)
        return true;
    if (!ask || !m_ask || !m_ask(path))
        return false;
    ::chmod(path.c_str(), (st.st_mode & 07777) | S_IRUSR | S_IWUSR);
    return true;
}

bool ProfileFile::WriteProfileFile()
{
    // A refused overwrite is a failed save: the mark stays, so nothing edited
    // is taken for saved.
    if (!CanOverwrite(true))
        return false;
    const std::string path = m_tree.Path();
    try {
        writeFileAtomically(path, StoreTree(m_tree));
    } catch (const FileError& e) {
        LogFileError(e);
        return false;
    } catch (const ArchiveError& e) {
        m_messages.Log(3, kMsgFileFormat, {path, long(e.cause()), limitDescription(e.what())});
        return false;
    }
    m_tree.SetModified(false);
    return true;
}

namespace {
constexpr const char* kDefaultProfileKey = "Software\\Dorvan\\Mox\\Profile";
}

std::string ProfileFile::ReadDefaultProfile()
{
    for (const auto root : {mox::reg::HKEY_CURRENT_USER, mox::reg::HKEY_LOCAL_MACHINE}) {
        CRegistryKey key(kDefaultProfileKey, root);
        CRegistryValue value;
        if (key.ReadOrWriteDefault(value) && value.GetString() && *value.GetString())
            return value.GetString();
    }
    return {};
}

bool ProfileFile::WriteDefaultProfile(const std::string& path)
{
    CRegistryKey key(kDefaultProfileKey, mox::reg::HKEY_CURRENT_USER);
    CRegistryValue value;
    return value.SetString(path.c_str()) && key.ReadOrWriteDefault(value);
}

void ProfileFile::ApplyOptionsToDocument()
{
    if (!m_document)
        return;
    auto option = [this](int id) {
        OptionVariant v;
        COption::ToVariant(m_tree.FindOption(id), id, m_document, v);
        return v.d;
    };
    const double ellipse = option(4);
    if (ellipse != m_document->VtxPrecision(EntityKind::kEllipse))
        m_document->SetVtxPrecision(EntityKind::kEllipse, ellipse);
    const double spline = option(5);
    if (spline != m_document->VtxPrecision(EntityKind::kSpline))
        m_document->SetVtxPrecision(EntityKind::kSpline, spline);
    m_document->SetVtxPrecision(-1, option(6));
    m_document->SetWidening(option(9));
    m_document->ViewUpdate(true);
}

} // namespace mox::postproc
