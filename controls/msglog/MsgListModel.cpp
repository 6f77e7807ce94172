/*
 * Keeps the entries of a message list as records, with their heights in a second vector of the
 * same length, and answers layout questions from those heights and the first visible index. add()
 * builds a record, enters it in the module-wide table and stores it; remove() undoes both, and
 * clear() and the destructor go through it. The table has plain pointers while m_records owns the
 * records, so an entry that goes has to be taken out of both.
 */
#include "controls/msglog/MsgListModel.h"

#include "modkit/IMsgLog.h"

#include <algorithm>
#include <new>

namespace mox::msglog {

HandleTable<Msg60>& recordTable()
{
    static HandleTable<Msg60> table;
    return table;
}

const Msg60* recordOfHandle(std::int32_t handle)
{
    return handle == 0 ? nullptr : recordTable().get(static_cast<Handle32>(handle));
}

// A mark needs both numbers above 0, a source just one that is not 0: markLine 2 with markChar 0
// gives no mark, hSource 0 with lSource 7 gives a source.
std::unique_ptr<Msg60> makeMsg60(int level, std::string text, short markLine, short markChar, std::int32_t hSource,
                                 std::int32_t lSource)
{
    const short l = clampLevel(level);
    const bool mark = markLine > 0 && markChar > 0;
    const bool source = hSource != 0 || lSource != 0;
    if (mark && source)
        return std::make_unique<Msg60MarkSource>(l, std::move(text), markLine, markChar, hSource, lSource);
    if (mark)
        return std::make_unique<Msg60Mark>(l, std::move(text), markLine, markChar);
    if (source)
        return std::make_unique<Msg60Source>(l, std::move(text), hSource, lSource);
    return std::make_unique<Msg60>(l, std::move(text));
}

CMsgListModel::~CMsgListModel() { clear(); }

bool CMsgListModel::add(int level, const std::string& text, short markLine, short markChar, std::int32_t hSource,
                        std::int32_t lSource)
{
    Handle32 handle = 0;
    try {
        auto record = makeMsg60(level, text, markLine, markChar, hSource, lSource);
        const int height = entryHeight(*record, m_ascent, m_lineHeight);
        // The record's address stays valid when m_records grows, since just the owning pointers
        // move.
        handle = recordTable().add(record.get());
        record->setHandle(handle);
        // Heights go first: if storing the record then throws, m_heights is one longer, which the
        // handler below detects and takes back.
        m_heights.push_back(height);
        m_records.push_back(std::move(record));
    } catch (const std::bad_alloc&) {
        // Nothing of the refused entry stays.
        if (handle != 0)
            recordTable().remove(handle);
        if (m_heights.size() > m_records.size())
            m_heights.pop_back();
        return false;
    }
    m_selected = count() - 1;
    return true;
}

std::int32_t CMsgListModel::remove(std::int32_t index)
{
    if (index < 0 || index >= count())
        return -1;
    const auto i = static_cast<std::size_t>(index);
    const std::int32_t handle = static_cast<std::int32_t>(m_records[i]->handle());
    recordTable().remove(m_records[i]->handle());
    ++m_removals;
    m_records.erase(m_records.begin() + index);
    m_heights.erase(m_heights.begin() + index);
    // Keeps the selection on the same entry: with 5 selected, removing 3 makes it 4, removing 5
    // leaves none, removing 7 changes nothing.
    if (m_selected == index)
        m_selected = -1;
    else if (m_selected > index)
        --m_selected;
    if (m_top >= count())
        m_top = std::max(0, count() - 1);
    return handle;
}

void CMsgListModel::clear()
{
    while (!m_records.empty())
        remove(count() - 1);
    m_selected = -1;
    m_top = 0;
}

const Msg60* CMsgListModel::record(std::int32_t index) const
{
    return index >= 0 && index < count() ? m_records[static_cast<std::size_t>(index)].get() : nullptr;
}

std::int32_t CMsgListModel::handleAt(std::int32_t index) const
{
    // In an empty list this stays -1 and the result is 0. selectedHandle() passes -2 for no
    // selection, as -1 would name the last entry.
    if (index == -1)
        index = count() - 1;
    const Msg60* r = record(index);
    return r ? static_cast<std::int32_t>(r->handle()) : 0;
}

void CMsgListModel::setAscent(int ascent, int lineHeight)
{
    m_ascent = ascent;
    m_lineHeight = lineHeight;
    for (std::size_t i = 0; i < m_records.size(); ++i)
        m_heights[i] = entryHeight(*m_records[i], ascent, lineHeight);
}

int CMsgListModel::entryHeight(const Msg60& record, int ascent, int lineHeight)
{
    const int line = std::max(ascent + 2, lineHeight);
    const auto breaks = std::count(record.text().begin(), record.text().end(), '\n');
    // With ascent 11 and line height 0, a text with two breaks and a mark takes 13 + 4 + 26 + 5 =
    // 48.
    return line + 4 + static_cast<int>(breaks) * line + (record.hasMark() ? 5 : 0);
}

void CMsgListModel::setTopIndex(std::int32_t index) { m_top = std::clamp(index, 0, std::max(0, count() - 1)); }

void CMsgListModel::ensureVisible(std::int32_t index, int clientHeight)
{
    if (index < 0 || index >= count())
        return;
    if (index < m_top) {
        m_top = index;
        return;
    }
    // The lowest top from which index still ends inside the client area.
    int used = m_heights[static_cast<std::size_t>(index)];
    std::int32_t top = index;
    // With heights of 20, client height 50, m_top 0 and index 4, entry 3 still fits (40) and entry
    // 2 does not (60), so the top becomes 3. An entry that is visible already leaves m_top alone.
    while (top > m_top && used + m_heights[static_cast<std::size_t>(top - 1)] <= clientHeight)
        used += m_heights[static_cast<std::size_t>(--top)];
    m_top = top;
}

void CMsgListModel::fillFromBottom(int clientHeight)
{
    int used = 0;
    for (std::int32_t i = m_top; i < count(); ++i)
        used += m_heights[static_cast<std::size_t>(i)];
    // Ten entries of 20 in a height of 100 with m_top 8: used starts at 40 and the top goes up to
    // 5.
    while (m_top > 0 && used + m_heights[static_cast<std::size_t>(m_top - 1)] <= clientHeight)
        used += m_heights[static_cast<std::size_t>(--m_top)];
}

std::int32_t CMsgListModel::hitTest(int y, int clientHeight) const
{
    if (y < 0)
        return -1;
    int top = 0;
    for (std::int32_t i = m_top; i < count() && top < clientHeight; ++i) {
        const int h = m_heights[static_cast<std::size_t>(i)];
        if (y < top + h)
            return i;
        top += h;
    }
    return -1;
}

int CMsgListModel::entryTop(std::int32_t index) const
{
    int top = 0;
    for (std::int32_t i = m_top; i < index && i < count(); ++i)
        top += m_heights[static_cast<std::size_t>(i)];
    return top;
}

std::int32_t CMsgListModel::visibleCount(int clientHeight) const
{
    std::int32_t n = 0;
    int used = 0;
    for (std::int32_t i = m_top; i < count(); ++i) {
        used += m_heights[static_cast<std::size_t>(i)];
        if (used > clientHeight)
            break;
        ++n;
    }
    return count() > 0 ? std::max<std::int32_t>(n, 1) : 0;
}

} // namespace mox::msglog
