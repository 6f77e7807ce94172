#pragma once
// The parameter block of a machining macro: an ordered array of entries,
// each a tag ("XA", "TNO", "RK", ...) and a pointer to a pooled value. Values
// are filled from the value sources of the rule's macro template. Tags
// compare without regard to case.

#include "app/conversion/ParaValue.h"
#include "app/conversion/RunMemo.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CDocConnection;
class CMprFile;
class CFillLayouts;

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
    // A tag that code names, looked up once (Key keeps it in a static):
    // entries then compare with it by number, whatever case they were named in.
    struct TagKey {
        std::uint32_t fold = 0;
    };
    static TagKey Key(std::string_view tag);
    bool IndexOf(TagKey tag, std::uint16_t& out) const;
    const CParaValue* ValueOf(TagKey tag) const;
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
    // No memory for the block's entries: 61233 at level 3, and the shortage noted.
    void ReportNoMemory(std::uint32_t nameId, CDocConnection& connection) const;
    // The most entries a block holds (its count is 16 bits).
    static constexpr std::size_t kMostEntries = 0xFFFF;
    // Whether a block of count entries can be made; a rule that asks for more
    // is a fault of the profile, said at level 3 with the rule's text.
    static bool Holds(std::size_t count, CDocConnection& connection);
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
    class TagIndex;
    void Release();
    // The entry of the tag for FillOne (found through the index where one is
    // given); logs when the block has none.
    bool EntryFor(const std::string& tag, bool onlyEmpty, CDocConnection& connection, std::uint16_t& index,
                  TagIndex* tagIndex = nullptr);
    bool FillOne(const std::string& tag, CDocConnection& connection, std::int32_t handle, bool onlyEmpty,
                 TagIndex& tagIndex);
    // One template parameter's value into that entry (tag names it in the log).
    void FillAt(std::uint16_t index, const std::string& tag, CDocConnection& connection, std::int32_t handle);
    // FillFromTemplate for a template's parameters (handles and their tags,
    // in order) without a layout; notes the entry of each parameter in at.
    bool FillFresh(CDocConnection& connection, const std::string& fieldList, std::uint32_t nameId,
                   const std::optional<std::string>& alias, std::span<const std::int32_t> handles,
                   std::span<const std::string> tags, std::vector<std::uint16_t>* at);
    bool ownsEntries_ = false; // taken from the heap, not from an arena
};

// How a template fills a fresh block, worked out by the first block that a
// template's parameters fill through an alias and field list and reused by
// every further block: which entries the field list names, and which entry
// each parameter fills. A macro template's parameters stay the same for every
// entity of a rule, apart from values that an entity's extended data adds, so
// that a run works each layout out a few times instead of once per macro.
//
// A layout holds for the same parameters: the rule query hands each of them a
// number that no other parameter of the run gets again (a template parsed
// anew has new numbers). The contour parameters are named by their first one,
// since the field list's names are looked up among them too. The connection
// keeps the layouts of one run.
class CFillLayouts final : public CRunMemo {
public:
    // The connection's layouts, made on first use.
    static CFillLayouts& Of(CDocConnection& c);

    struct Layout {
        std::string aliasList, fieldList;
        std::vector<std::int32_t> handles; // the macro parameters in order
        std::int32_t firstContour = 0;
        std::vector<CParaBlock::Entry> named; // the fresh block once the field list named its entries
        std::vector<std::uint16_t> at; // the entry of each parameter
    };
    // The layout for these parameters; null when none is known.
    const Layout* Find(const std::string& aliasList, const std::string& fieldList,
                       std::span<const std::int32_t> handles, std::int32_t firstContour) const;
    // Keeps a layout in place of the one for the same alias and field list
    // (an entity's own parameters would otherwise pile up one per entity).
    void Keep(Layout layout);
    void Clear() override { layouts_.clear(); }

    // The parameters of the current template, read once per block.
    std::vector<std::int32_t> handles;
    std::vector<std::string> tags;

private:
    std::vector<Layout> layouts_;
};

// The values' text forms and MPR form.
// Plain form (dump false) or dump form; false for a record without text form.
bool ValueText(const CParaValue* value, CDocConnection& connection, std::string& out, bool dump);
void WriteValue(const CParaValue& value, CDocConnection& connection, CMprFile& mpr, const std::string& tag,
                bool absolute, bool newline);
// The value of a template parameter: its sources, one value or a list. Null when a source fails.
const CParaValue* InternFromSources(std::int32_t handle, CDocConnection& connection);
