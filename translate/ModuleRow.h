#pragma once
// A module of the translation tool: its file, its module handle, its own
// resources (the texts in the program's language) and the resource library
// it is paired with, whose texts are the translations and into which they
// are written back.

#include "translate/ResTypeRow.h"
#include "translate/VersionCheck.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace mox::translate {

class CToolResources;

// Answers of the row actions.
enum RowAnswer : int {
    kAnswerChanged = -3,
    kAnswerEditRight = -2,
    kAnswerCopy = -1,
    kAnswerNothing = -4,
    kAnswerRefused = -5
};

// Result codes of writing a module into its library.
enum ModuleWriteResult : int { kWriteOpen = 1, kWriteObject = 2, kWriteClose = 5 };
// "OK", "Error open", ...
std::string WriteResultText(int result);

class CModuleRow : public CResNode {
public:
    CModuleRow(std::string path, std::int32_t handle);

    int ItemType() const override { return kModuleRowType; }
    // The module path and, on a second line, the library path.
    std::string DisplayText() const override;

    const std::string& Path() const { return path_; }
    std::int32_t Handle() const { return handle_; }
    const std::string& LibraryPath() const { return libraryPath_; }
    bool IsPaired() const { return !libraryPath_.empty(); }
    // Pairs with another file without rebuilding the rows (after writing into it).
    void SetLibraryPath(std::string path) { libraryPath_ = std::move(path); }
    // The module's own resources (read from its file on first use).
    const res::ResourceFile& Module() const;

    // Pairs with a library file: builds the rows from it. False (with
    // *error, library path emptied, no rows) when it cannot be read.
    bool PairWith(const std::string& libraryPath, std::string* error = nullptr);
    // Forgets the library and its rows.
    void Release();
    // Builds the type and resource rows from the module and the paired library.
    bool LoadResources(std::string* error = nullptr);

    // Checks a chosen library against the module: -3 accepted, -1 accepted
    // to work on a copy (the library is in use), -5 refused. Asks and shows
    // its messages through the UI layer's dialogs; the tool's strings 61514
    // to 61516 come from `texts` when given (else the German ones).
    int CheckLibrary(const std::string& libraryPath, QWidget* owner = nullptr,
                     const CToolResources* texts = nullptr) const;
    // Lets the user choose a library file: the path, or "" when cancelled.
    std::string ChooseLibrary(bool save, const std::string& title, QWidget* owner = nullptr) const;
    // The row action of a module row: choose, check and pair (-3), or -5.
    int Pair(QWidget* owner = nullptr, const CToolResources* texts = nullptr);

    // Writes every translated resource into the library at `libraryPath`,
    // keeping its other resources: 0, 1 (cannot be opened or written), 3, 4
    // or 5. What was updated before a failing resource is still written; the
    // file on disk is always whole (temporary file and rename).
    int WriteResources(const std::string& libraryPath);

    std::vector<std::unique_ptr<CResTypeRow>> types;

private:
    std::string path_;
    std::int32_t handle_;
    std::string libraryPath_;
    mutable std::unique_ptr<res::ResourceFile> module_;
};

} // namespace mox::translate
