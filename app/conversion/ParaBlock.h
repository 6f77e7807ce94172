#pragma once
// The parameter block of a machining macro: an ordered array of entries,
// each a tag ("XA", "TNO", "RK", ...) and a pointer to a pooled value. Values
// are filled from the value sources of the rule's macro template. Tags
// compare without regard to case.

#include "app/conversion/ParaValue.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CDocConnection;
class CMprFile;

class CParaBlock {
public:
    enum : std::uint16_t { kNamed = 0x8, kFailed = 0x1000 };
    struct Entry {
        const CParaValue* value = nullptr;
        // Tags are few (the parameter names of the templates): each is kept
        // once for the whole process and the entries hold its number, which
        // keeps an entry at 16 bytes (a run holds hundreds of thousands).
        std::uint32_t tag = 0; // 0 while unnamed
        std::uint16_t flags = 0; // kNamed: the entry has a tag; kFailed: its sources failed
        const std::string& Tag() const;
    };
    static_assert(sizeof(Entry) == 16);

    // Storage for the entries that blocks take while it stands (one
    // conversion run on this thread): taken in slabs and given back all at
    // once, so that a run's many small blocks cost no allocation each. Every
    // block that took entries from it must be gone (or never read again) when
    // it ends; blocks filled on other threads or outside a run take their own memory.
    class Arena {
    public:
        Arena();
        ~Arena();
        Arena(const Arena&) = delete;
        Arena& operator=(const Arena&) = delete;
        // Room for count entries; null without memory.
        Entry* Take(std::size_t count);

    private:
        // Raw room: Assign writes each entry that it takes.
        struct Free {
            void operator()(Entry* room) const { ::operator delete(room); }
        };
        using Slab = std::unique_ptr<Entry, Free>;
        static Slab NewSlab(std::size_t count);
        std::vector<Slab> slabs_;
        std::size_t used_ = 0, size_ = 0;
        Arena* outer_;
    };

    CParaBlock() = default;
    CParaBlock(const CParaBlock& other);
    CParaBlock& operator=(const CParaBlock& other);
    virtual ~CParaBlock() { Release(); }
    virtual void Dump(CDocConnection& connection, const std::string& header) const;
    // The entries as Dump logs them after its header, appended to line.
    void AppendDump(CDocConnection& connection, std::string& line) const;

    bool Resize(std::uint16_t count, bool keep);
    std::uint16_t Count() const { return count_; }
    // The first entry with the tag (with onlyEmpty one without value);
    // otherwise the first free entry, named with the tag; Count() when neither exists.
    std::uint16_t Find(const std::string& tag, bool onlyEmpty = false);
    bool IndexOf(const std::string& tag, std::uint16_t& out) const;
    const CParaValue* ValueOf(const std::string& tag) const;
    bool IsValid(std::uint16_t index) const { return index < count_; }
    bool HasValue(std::uint16_t index) const { return IsValid(index) && entries_[index].value; }
    const std::string& Tag(std::uint16_t index) const { return entries_[index].Tag(); }
    const CParaValue* Value(std::uint16_t index) const { return IsValid(index) ? entries_[index].value : nullptr; }
    const Entry& At(std::uint16_t index) const { return entries_[index]; }
    // Written to the MPR file: has a value and its sources did not fail.
    bool IsWritable(std::uint16_t index) const { return HasValue(index) && !(entries_[index].flags & kFailed); }
    bool Identical(const CParaBlock& other) const;
    // The entry that holds the tool, by macro number: 102 "TNO", 103 "T_",
    // 107 "AG", others the last of "TNO", "T_", "WZ", "AG".
    bool ToolValue(std::uint16_t& index, std::int32_t macroNumber) const;
    // The value as double: integer or double directly, a text evaluated by the formula evaluator.
    double Double(std::uint16_t index, CDocConnection& connection) const;
    bool SetDouble(std::uint16_t index, double value, std::uint16_t mark, CDocConnection& connection);
    bool SetLong(std::uint16_t index, std::int32_t value, CDocConnection& connection);
    // Stores the current entity's value of the id into the field-list tags still without value.
    bool SetFromSelected(const std::string& fieldList, CDocConnection& connection, short valueId);
    bool FillFromTemplate(CDocConnection& connection, const std::string& aliasList, const std::string& fieldList,
                          std::uint32_t nameId);
    bool FillContour(CDocConnection& connection, std::uint32_t nameId);
    bool AddFromTemplate(CDocConnection& connection, const std::string& aliasList, const std::string& fieldList,
                         std::uint32_t nameId);
    bool AddTags(const std::string& fieldList, std::uint32_t nameId, CDocConnection& connection);
    void Clear();
    void ReportNoMemory(std::uint32_t nameId, CDocConnection& connection) const;
    // One template parameter into the entry of the tag.
    bool FillOne(const std::string& tag, CDocConnection& connection, std::int32_t handle, bool onlyEmpty);
    // Writes the entry's value (list values as one value) through the parameter writer.
    void WriteEntry(std::uint16_t index, CDocConnection& connection, CMprFile& mpr, bool absolute, bool newline) const;

protected:
    std::span<Entry> Entries() { return {entries_, count_}; }
    std::span<const Entry> Entries() const { return {entries_, count_}; }
    // Replaces the entries by count fresh ones, the first of them copied from
    // keep (up to its size); false without memory (the block is unchanged).
    bool Assign(std::uint16_t count, std::span<const Entry> keep);

    Entry* entries_ = nullptr;
    std::uint16_t count_ = 0;

private:
    void Release();
    bool ownsEntries_ = false; // taken from the heap, not from an arena
};

// The values' text forms and MPR form.
// Plain form (dump false) or dump form; false for a record without text form.
bool ValueText(const CParaValue* value, CDocConnection& connection, std::string& out, bool dump);
void WriteValue(const CParaValue& value, CDocConnection& connection, CMprFile& mpr, const std::string& tag,
                bool absolute, bool newline);
// The value of a template parameter: its sources, one value or a list. Null when a source fails.
const CParaValue* InternFromSources(std::int32_t handle, CDocConnection& connection);
