#pragma once
// The program's current resource module: its own resources (embedded in the
// Mox5 file) until the language set-up attaches the language library
// (Mox5<language>.res beside the program), and its own again when the frame
// lets go. Every dialog, menu, string and bitmap of the program comes from here.

#include "base/SafeFormat.h"
#include "platform/resources/ResId.h"
#include "platform/resources/ResourceFile.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace mox::app {

class Mox5Resources {
public:
    static Mox5Resources& Instance();

    // Path of the program file whose embedded resources serve as its own.
    std::string ProgramPath() const;
    void SetProgramPath(std::string path);
    const res::ResourceFile* Own() const { return &own_; }
    // The current resources (the language library's while one is attached).
    const res::ResourceFile& Current() const { return current(); }

    // From now on resources come from `library` (kept alive by the language
    // manager); null returns to the program's own.
    void Attach(const res::ResourceFile* library, std::string libraryPath);
    void Detach() { Attach(nullptr, {}); }
    bool UsesLibrary() const;
    // The file the current resources come from: the language library, or the program.
    std::string CurrentPath() const;
    // The current module as the message log names modules (number of its path).
    std::int32_t CurrentHandle() const;

    std::optional<std::string> LoadString(std::uint32_t id) const;
    std::optional<std::vector<std::uint8_t>> LoadData(const res::ResId& type, const res::ResId& name) const;

private:
    Mox5Resources();
    const res::ResourceFile& current() const { return library_ ? *library_ : own_; }

    mutable std::mutex mutex_;
    std::string programPath_;
    res::ResourceFile own_;
    const res::ResourceFile* library_ = nullptr;
    std::string libraryPath_;
};

// String `id` of the current resources, or "" when it is missing.
std::string LoadText(std::uint32_t id);
// String `id` formatted printf-style with the arguments; a missing string gives
// "Error loading Stringresource #<id>", as the log reports missing texts.
std::string FormatText(std::uint32_t id, std::initializer_list<CSafeFormat::Arg> args);

} // namespace mox::app
