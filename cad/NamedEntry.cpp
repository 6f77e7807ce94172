/*
 * Looks up named entries by walking their list, and applies wildcard filters that set an entry's
 * selection state and record the filter text.
 */
#include "cad/NamedEntry.h"

#include "cad/TokenMatcher.h"

#include <cstring>

CNamedEntry* CNamedEntry::Find(CListNode* first, const char* name)
{
    if (!name)
        return nullptr;
    for (CListNode* n = first; n; n = n->getNext()) {
        // The cast is unchecked, so the list may hold nothing but CNamedEntry nodes.
        auto* e = static_cast<CNamedEntry*>(n);
        if (e->name_.IsSet() && std::strcmp(e->name_.CStr(), name) == 0)
            return e;
    }
    return nullptr;
}

int CNamedEntry::CompareName(const char* text, int n) const
{
    const char* own = name_.CStr();
    if (!text)
        text = "";
    return n > 0 ? std::strncmp(own, text, size_t(n)) : std::strcmp(own, text);
}

void CNamedEntry::SetState(std::uint32_t value)
{
    if (value == 0 || value == 1)
        matchedFilter_.Free();
    state_.Set(value);
}

bool CNamedEntry::MatchFilter(const char* filter, std::uint32_t state)
{
    if (!filter || !name_.IsSet())
        return false;
    const char* pattern = filter;
    const bool negated = *pattern == '!';
    if (negated)
        ++pattern;
    CTokenMatcher matcher;
    matcher.SetSeparator('_');
    const bool matched = matcher.IsMatch(name_.CStr(), pattern);
    // Selected when match and negation differ: with "!WALL" the entry WALL matches and keeps its
    // state, while DOOR does not match and gets the new one.
    if (matched != negated)
        state_.Set(state);
    if (matched && state_.IsSelected())
        matchedFilter_.Assign(filter);
    return matched;
}
