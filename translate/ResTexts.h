#pragma once
// The texts of one resource (a dialog with its dialog-init data, a menu or a
// string-table block) beside their translations. The module's resource data
// is held from Load to Release; the translations are owned copies, one
// CTextEntry per text, template texts first, then dialog-init texts.
//
// A text is addressed by its key: its byte offset within the module's
// resource data (for string-table and dialog-init strings the offset of the
// length prefix; for dialog-init strings within the dialog-init data). The
// concrete formats (CDialogTexts, CMenuTexts, CStringTexts) walk their bytes
// and never read beyond the size of the resource: a walk that would leave it
// ends there.

#include "platform/resources/ResId.h"
#include "platform/resources/ResourceFile.h"
#include "translate/TextEntry.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace mox::translate {

// Type, name and language of one resource.
struct ResKey {
    std::uint16_t type = 0;
    res::ResId name;
    std::uint16_t language = 0;
};

// One text of a resource: its key and kind, and whether it is an ordinal
// (0xFFFF and a number, no text).
struct TextRef {
    int key = -1;
    int kind = 0;
    bool ordinal = false;
};

// Results of CResTexts::Write (the write-back result codes).
enum WriteResult : int { kWriteOk = 0, kWriteMemory = 3, kWriteUpdate = 4 };

class CResTexts {
public:
    virtual ~CResTexts() = default;

    // A new empty object of the same kind.
    virtual std::unique_ptr<CResTexts> Clone() const = 0;
    // Text i of the template; false past the last.
    virtual bool TemplateText(int i, TextRef& out) const = 0;
    // Text i of the dialog-init part (dialogs only).
    virtual bool SecondText(int, TextRef&) const { return false; }
    // Template texts; *second the dialog-init texts.
    virtual int CountTexts(int* second) const = 0;
    // The translated template (translations where there are, the module's
    // texts elsewhere, every other byte copied).
    virtual bool BuildTemplate(std::vector<std::uint8_t>& out) const = 0;
    virtual bool BuildSecond(std::vector<std::uint8_t>&) const { return false; }
    // The type of the second resource (240 for dialogs), 0 for none.
    virtual std::uint16_t SecondType() const { return 0; }

    // This (library) object's text that translates text i of `module`; the
    // default pairs by position.
    virtual bool MatchTemplateText(const CResTexts& module, int i, TextRef& out) const;
    virtual bool MatchSecondText(const CResTexts& module, int i, TextRef& out) const;

    // Finds the resource in `file` and takes a copy of its data (for a
    // dialog also its dialog-init data). False when the template is missing.
    bool Load(const res::ResourceFile& file, const ResKey& key);
    void Release();
    bool IsLoaded() const { return loaded_; }
    const ResKey& Key() const { return key_; }

    // Builds the translation table from the same resource of `library`.
    // Keeps the module's resource loaded only for the duration.
    void AttachLibrary(const res::ResourceFile& module, const res::ResourceFile& library, const ResKey& key);

    // The module's text at the key and its translation, as display texts.
    // False for an ordinal or a key that names no text. Needs Load.
    bool GetTexts(int key, int kind, std::string& moduleText, std::string& translation) const;
    // Stores an edited display text; an empty text changes nothing (true).
    // False with *error when the text cannot be stored (see CTextEntry).
    bool SetTranslation(const std::string& edited, int key, int kind, std::string* error = nullptr);
    // The entry of that key (template kinds search the template entries,
    // kind -2 the dialog-init entries); null when none.
    const CTextEntry* Entry(int key, int kind) const;
    int TemplateCount() const { return m_; }
    int TotalCount() const { return n_; }

    // The translated template and dialog-init data, built from the module's
    // resource in `module`. False when the resource is missing or a build fails.
    bool BuildBlocks(const res::ResourceFile& module, const ResKey& key, std::vector<std::uint8_t>& tmpl,
                     std::vector<std::uint8_t>& second, bool& hasSecond);
    // Writes the translated resource (and its dialog-init data) into `target`
    // with the resource's type, name and language: 0, 3 or 4.
    int Write(const res::ResourceFile& module, const ResKey& key, res::ResourceFile& target);

    std::span<const std::uint8_t> Data() const { return data_; }
    std::span<const std::uint8_t> SecondData() const { return second_; }
    bool HasSecondData() const { return hasSecond_; }

protected:
    // The translation of the text at `key` in the template (second: in the
    // dialog-init data), or null.
    const CTextEntry* Translation(int key, bool second) const;
    // Reads the module text of a ref: UTF-16 for template kinds, bytes for -2.
    bool ReadWide(int key, int kind, std::u16string& out) const;
    bool ReadAnsi(int key, std::string& out) const;

    std::vector<std::uint8_t> data_;
    std::vector<std::uint8_t> second_;
    bool hasSecond_ = false;
    bool loaded_ = false;
    ResKey key_;
    std::vector<CTextEntry> table_;
    int m_ = 0;
    int n_ = 0;
};

// Reads a zero-terminated UTF-16 text at `offset`; false when no terminator
// lies within the data. *end is the offset after the terminator.
bool ReadZeroText(std::span<const std::uint8_t> data, std::size_t offset, std::u16string& out, std::size_t* end);
// Appends UTF-16 units low byte first, then (when terminate) a zero unit.
void PutWide(std::vector<std::uint8_t>& out, const std::u16string& text, bool terminate);

} // namespace mox::translate
