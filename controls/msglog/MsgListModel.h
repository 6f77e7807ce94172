#pragma once
// The message list's model: its entries (one record each), the selection,
// the entry heights and the first visible entry. Plain C++; the control's
// widget paints and scrolls what it says.
//
// Every record of the module is in one table of 32-bit record handles (the
// handles the list gives to the message log), from its entry's creation to
// its deletion; a stale or foreign number names nothing.

#include "controls/msglog/Msg60.h"
#include "platform/handles/HandleTable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mox::msglog {

// The module-wide table of record handles.
HandleTable<Msg60>& recordTable();
// The record a handle names, or null.
const Msg60* recordOfHandle(std::int32_t handle);

class CMsgListModel {
public:
    CMsgListModel() = default;
    ~CMsgListModel();
    CMsgListModel(const CMsgListModel&) = delete;
    CMsgListModel& operator=(const CMsgListModel&) = delete;

    // Appends one entry and selects it; false (nothing kept) when it cannot be stored.
    bool add(int level, const std::string& text, short markLine, short markChar, std::int32_t hSource,
             std::int32_t lSource);
    // Deletes entry index and its record: the handle it had, or -1 when index names no entry.
    std::int32_t remove(std::int32_t index);
    // Deletes every entry, from the last to the first.
    void clear();

    std::int32_t count() const { return static_cast<std::int32_t>(m_records.size()); }
    // How many entries were deleted so far: what measures the entries knows
    // by it when those it measured are no longer all there.
    std::uint64_t removals() const { return m_removals; }
    const Msg60* record(std::int32_t index) const;
    // Handle of entry index (-1: the last one); 0 when there is none.
    std::int32_t handleAt(std::int32_t index) const;
    std::int32_t selected() const { return m_selected; }
    std::int32_t selectedHandle() const { return handleAt(m_selected < 0 ? -2 : m_selected); }
    void select(std::int32_t index) { m_selected = index >= 0 && index < count() ? index : -1; }

    // Layout. The height of an entry follows from the default GUI font's
    // ascent A: A + 6 for the first line and A + 2 for every further one, plus
    // 5 for a mark. A font whose lines are higher than A + 2 (its ascent plus
    // descent, the step the painter moves down by) makes every line that high,
    // so that no line of a text of several lines is cut off.
    void setAscent(int ascent, int lineHeight = 0);
    int ascent() const { return m_ascent; }
    static int entryHeight(const Msg60& record, int ascent, int lineHeight = 0);
    int entryHeight(std::int32_t index) const { return m_heights.at(static_cast<std::size_t>(index)); }
    std::int32_t topIndex() const { return m_top; }
    void setTopIndex(std::int32_t index);
    // Scrolls the least so that entry index is wholly visible in a client area of that height.
    void ensureVisible(std::int32_t index, int clientHeight);
    // Lowers the top index while the entry above it still fits below the last
    // entry's end, so a grown client area shows no empty band with entries above.
    void fillFromBottom(int clientHeight);
    // The entry at client y (0 = top of the first visible entry), or -1.
    std::int32_t hitTest(int y, int clientHeight) const;
    // Client y of the top of a visible entry (index >= topIndex()).
    int entryTop(std::int32_t index) const;
    // How many entries from the top are wholly visible (at least 1 when there are any).
    std::int32_t visibleCount(int clientHeight) const;

private:
    std::vector<std::unique_ptr<Msg60>> m_records;
    std::vector<int> m_heights;
    std::int32_t m_selected = -1;
    std::int32_t m_top = 0;
    int m_ascent = 11;
    int m_lineHeight = 0;
    std::uint64_t m_removals = 0;
};

} // namespace mox::msglog
