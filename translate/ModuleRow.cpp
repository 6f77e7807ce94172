/*
 * Builds type rows and resource rows from a module's resources, attaches the texts of a paired
 * library to them and writes the translations back. Pair is the interactive path: ChooseLibrary
 * asks for a file, CheckLibrary compares it with the module, a file in use is first copied, and
 * PairWith then has LoadResources build the rows. The module decides which rows exist; the library
 * only supplies texts for them. WriteResources goes through the same rows and saves the target
 * library once at the end.
 */
#include "translate/ModuleRow.h"

#include "platform/resources/EmbeddedResources.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/WindowStyles.h"
#include "translate/CopyFileContents.h"
#include "translate/DialogRow.h"
#include "translate/Glossa60Ids.h"
#include "translate/LibraryInUse.h"
#include "translate/MenuRow.h"
#include "translate/StringBlockRow.h"
#include "translate/ToolResources.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace mox::translate {

namespace {

// Output beyond 511 characters is cut off, so a long name shortens the message instead of
// overrunning the buffer.
std::string format(const char* pattern, auto... args)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, pattern, args...);
    return buf;
}

// The caller must expect null, which means the type has no resource rows.
std::unique_ptr<CResourceRow> makeRow(CResTypeRow* type, const res::ResId& id)
{
    switch (type->ResourceType()) {
    case 4:
        return std::make_unique<CMenuRow>(type, id);
    case 5:
        return std::make_unique<CDialogRow>(type, id);
    case 6:
        return std::make_unique<CStringBlockRow>(type, id);
    default:
        return nullptr; // accelerator tables get only their type row
    }
}

// A string of the tool's resources, or the German text it holds.
std::string toolText(const CToolResources* texts, std::uint32_t id, const char* german)
{
    if (texts)
        if (auto text = texts->String(id))
            return *text;
    return german;
}

bool isTranslatedType(std::uint16_t type) { return type == 4 || type == 5 || type == 6 || type == 9; }

} // namespace

std::string WriteResultText(int result)
{
    switch (result) {
    case 0:
        return "OK";
    case 1:
        return "Error open";
    case 2:
        return "Error object";
    case 3:
        return "Error Memory";
    case 4:
        return "Error updating";
    case 5:
        return "Error close";
    default:
        return "Error unknown";
    }
}

CModuleRow::CModuleRow(std::string path, std::int32_t handle) : path_(std::move(path)), handle_(handle) {}

std::string CModuleRow::DisplayText() const { return path_ + "\n" + libraryPath_; }

const res::ResourceFile& CModuleRow::Module() const
{
    // The object is stored before loading, so a failed load is not tried again: the module then
    // counts as having no resources for as long as this row lives.
    if (!module_) {
        module_ = std::make_unique<res::ResourceFile>();
        res::loadResourcesOfFile(path_, *module_); // a module without resources has no rows
    }
    return *module_;
}

void CModuleRow::Release()
{
    // The module's own resources stay cached, since they do not depend on the library.
    types.clear();
    libraryPath_.clear();
}

bool CModuleRow::PairWith(const std::string& libraryPath, std::string* error)
{
    types.clear();
    // LoadResources takes the file to read from libraryPath_, so the path must be set first; on
    // failure it is emptied there.
    libraryPath_ = libraryPath;
    return LoadResources(error);
}

bool CModuleRow::LoadResources(std::string* error)
{
    types.clear();
    res::ResourceFile library;
    res::ResourceError e;
    if (!library.load(libraryPath_, &e)) {
        if (error)
            *error = libraryPath_ + ": " + e.text();
        libraryPath_.clear();
        return false;
    }
    const res::ResourceFile& module = Module();
    // A row stands for a type and language together, so menus in two languages get two rows. Null
    // means that no such row exists yet.
    auto typeRow = [&](std::uint16_t type, std::uint16_t language) -> CResTypeRow* {
        for (auto& t : types)
            if (t->ResourceType() == type && t->Language() == language)
                return t.get();
        return nullptr;
    };
    // Types in the order the module first names them.
    std::vector<std::uint16_t> order;
    // Entries of types 5, 4, 5, 6 give the order 5, 4, 6.
    for (std::size_t i = 0; i < module.count(); ++i) {
        const res::ResourceEntry& entry = module.entry(i);
        if (entry.type.isOrdinal() && isTranslatedType(entry.type.ordinal())
            && std::find(order.begin(), order.end(), entry.type.ordinal()) == order.end())
            order.push_back(entry.type.ordinal());
    }
    for (std::uint16_t type : order) {
        // Going through all entries once per type groups the rows by type, while within a type the
        // module's own order is kept.
        for (std::size_t i = 0; i < module.count(); ++i) {
            const res::ResourceEntry& entry = module.entry(i);
            if (!(entry.type == res::ResId(type)))
                continue;
            CResTypeRow* row = typeRow(type, entry.language);
            if (!row)
                row = types.emplace_back(std::make_unique<CResTypeRow>(this, type, entry.language)).get();
            if (auto resource = makeRow(row, entry.name)) {
                // Every text gets its entry, so that a resource the library
                // lacks can be translated too.
                resource->Texts()->AttachLibrary(module, res::ResourceFile{}, resource->Key());
                row->resources.push_back(std::move(resource));
            }
        }
    }
    // The second pass attaches library texts to existing rows only. A library entry whose type,
    // language or name has no counterpart in the module is skipped and gets no row.
    for (std::size_t i = 0; i < library.count(); ++i) {
        const res::ResourceEntry& entry = library.entry(i);
        if (!entry.type.isOrdinal())
            continue;
        CResTypeRow* row = typeRow(entry.type.ordinal(), entry.language);
        if (!row)
            continue;
        for (auto& resource : row->resources)
            if (resource->Id() == entry.name && resource->Texts())
                resource->Texts()->AttachLibrary(module, library, resource->Key());
    }
    return true;
}

// The checks run from the question about a file in use, through readability and internal name, to
// the version numbers. Each refusal ends the function at once, and the wish for a copy is only
// remembered, so a file in use must still pass the remaining checks.
int CModuleRow::CheckLibrary(const std::string& libraryPath, QWidget* owner, const CToolResources* texts) const
{
    bool copy = false;
    if (IsLoadedInProcess(libraryPath)) {
        if (ui::dialogs().messageBox(owner,
                                     toolText(texts, IDS_LIBRARY_IN_USE,
                                              "Diese Resourcedatei ist bereits in Gebrauch und sollte daher nicht "
                                              "überschrieben werden. Soll mit einer Kopie gearbeitet werden?"),
                                     libraryPath, ui::MB_OKCANCEL | ui::MB_ICONWARNING)
            != ui::IDOK)
            return kAnswerRefused;
        copy = true;
    }
    CVersionCheck mine, theirs;
    std::string error;
    // The module is read first; if that fails, the library is not read and the message shown is
    // the module's.
    if (!ReadVersionCheck(path_, mine, &error) || !ReadVersionCheck(libraryPath, theirs, &error)) {
        ui::dialogs().messageBox(owner, error, "Error", ui::MB_OK | ui::MB_ICONINFORMATION);
        return kAnswerRefused;
    }
    // Two empty names are equal, so emptiness is tested separately: without a name nothing shows
    // that the files belong together.
    if (mine.internalName != theirs.internalName || mine.internalName.empty() || theirs.internalName.empty()) {
        ui::dialogs().messageBox(
            owner, format("Module [%s] and File [%s]", mine.internalName.c_str(), theirs.internalName.c_str()),
            "Incompatible Modulenames:", ui::MB_OK | ui::MB_ICONWARNING);
        return kAnswerRefused;
    }
    // A version difference only asks. Module 6.0 with library 6.1 brings up this question, and
    // after OK the file version is still compared, which may ask a second time.
    if (mine.productMajor != theirs.productMajor || mine.productMinor != theirs.productMinor) {
        if (ui::dialogs().messageBox(owner,
                                     format("Module [%d.%d] and File [%d.%d]\nPress OK to continue", mine.productMajor,
                                            mine.productMinor, theirs.productMajor, theirs.productMinor),
                                     "Different Productversion:", ui::MB_OKCANCEL | ui::MB_ICONINFORMATION)
            != ui::IDOK)
            return kAnswerRefused;
    }
    if (mine.fileMajor != theirs.fileMajor || mine.fileMinor != theirs.fileMinor
        || mine.fileBuild != theirs.fileBuild) {
        if (ui::dialogs().messageBox(owner,
                                     format("Module [%d.%d Build %d] and File [%d.%d Build %d]\nPress OK to continue",
                                            mine.fileMajor, mine.fileMinor, mine.fileBuild, theirs.fileMajor,
                                            theirs.fileMinor, theirs.fileBuild),
                                     "Different Fileversion:", ui::MB_OKCANCEL | ui::MB_ICONINFORMATION)
            != ui::IDOK)
            return kAnswerRefused;
    }
    return copy ? kAnswerCopy : kAnswerChanged;
}

std::string CModuleRow::ChooseLibrary(bool save, const std::string& title, QWidget* owner) const
{
    CVersionCheck version;
    // The result is not needed: without an internal name only the general filter below is offered.
    ReadVersionCheck(path_, version);
    ui::FileDialogOptions options;
    options.title = title;
    // Language libraries are .res files beside their module here.
    if (!version.internalName.empty())
        options.filter =
            format("%s* Resource DLL's|%s*.res|", version.internalName.c_str(), version.internalName.c_str());
    // The filter is a list of label and pattern pairs closed by a double bar. For the name abc it
    // starts with "abc* Resource DLL's|abc*.res|", followed by this general pair.
    options.filter += "Resource DLL's|*.res||";
    options.defaultExtension = "res";
    // The dialog starts in the paired library's folder, or in the module's when nothing is paired.
    options.directory = std::filesystem::path(IsPaired() ? libraryPath_ : path_).parent_path().string();
    options.mustExist = true;
    options.confirmOverwrite = true;
    auto chosen = save ? ui::dialogs().saveFileName(owner, options) : ui::dialogs().openFileName(owner, options);
    return chosen ? *chosen : std::string();
}

// The current pairing is left alone until a usable target file exists, so cancelling any dialog
// changes nothing. The row is changed only by PairWith, and a failure there is undone.
int CModuleRow::Pair(QWidget* owner, const CToolResources* texts)
{
    const std::string chosen = ChooseLibrary(false, {}, owner);
    if (chosen.empty())
        return kAnswerRefused;
    const int check = CheckLibrary(chosen, owner, texts);
    if (check == kAnswerRefused)
        return kAnswerRefused;
    std::string target = chosen;
    if (check == kAnswerCopy) {
        // Asks again until the chosen target is not in use; cancelling the dialog is the other way
        // out.
        for (;;) {
            target = ChooseLibrary(true, toolText(texts, IDS_MAKE_COPY, "Kopie erstellen unter ..."), owner);
            if (target.empty())
                return kAnswerRefused;
            if (!IsLoadedInProcess(target))
                break;
            ui::dialogs().messageBox(owner,
                                     toolText(texts, IDS_COPY_IN_USE, "Diese Resourcedatei ist bereits in Gebrauch."),
                                     target, ui::MB_OK | ui::MB_ICONWARNING);
        }
        // A copy that failed is no pairing: the previous one stays.
        if (CopyFileContents(chosen, target, owner) != 0)
            return kAnswerRefused;
    }
    // Rows of the new library replace the old ones only when it can be read.
    std::vector<std::unique_ptr<CResTypeRow>> previousRows = std::move(types);
    // PairWith overwrites the path and empties it on failure, so the old one is kept here beside
    // the old rows.
    const std::string previous = libraryPath_;
    std::string error;
    if (!PairWith(target, &error)) {
        types = std::move(previousRows);
        libraryPath_ = previous;
        ui::dialogs().messageBox(owner, error, "Error", ui::MB_OK | ui::MB_ICONINFORMATION);
        return kAnswerRefused;
    }
    return kAnswerChanged;
}

// Works on a copy of the library in memory, which each resource's Write updates in turn; the file
// itself is touched only by the final save. The path is a parameter, so the target may differ from
// the paired library.
int CModuleRow::WriteResources(const std::string& libraryPath)
{
    res::ResourceFile library;
    // A library that cannot be read or written is not opened for updating.
    if (::access(libraryPath.c_str(), R_OK | W_OK) != 0 || !library.load(libraryPath))
        return kWriteOpen;
    int result = kWriteOk;
    for (auto& type : types) {
        for (auto& resource : type->resources) {
            // The break leaves only the inner loop. The outer loop goes on to the next type, where
            // this test stops it again before anything is written.
            if (result != kWriteOk)
                break;
            CResTexts* texts = resource->Texts();
            if (!texts) {
                result = kWriteObject;
                break;
            }
            result = texts->Write(Module(), resource->Key(), library);
        }
    }
    // What was updated before a failure is still written.
    if (!library.save(libraryPath) && result == kWriteOk)
        result = kWriteClose;
    // The first error wins: a failed save is reported only if all resources were updated without
    // one.
    return result;
}

} // namespace mox::translate
