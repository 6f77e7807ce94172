#pragma once
// The answers of automation members through their out parameters, in one
// place instead of the same three lines in every member.
//
//   com::HRESULT CFoo::GetCount(long* result) { return com::answer(result, count_); }
//   com::HRESULT CFoo::Statistics(long* lplErrors, long* lplWarnings)
//   {
//       com::setOut(lplErrors, errors_);      // a caller may leave either out
//       com::setOut(lplWarnings, warnings_);
//       return com::S_OK;
//   }

#include "platform/automation/HResult.h"

#include <utility>

namespace mox::com {

// A member's answer in its one required out parameter (the retval of a
// property get or of a method with a result): E_POINTER when the caller gave
// no place for it, else the value stored and S_OK.
template <class T, class V>
HRESULT answer(T* out, V&& value)
{
    if (!out)
        return E_POINTER;
    *out = std::forward<V>(value);
    return S_OK;
}

// One of a member's optional out parameters: stored where the caller gave a
// place, passed over where it passed null (it does not want that value).
template <class T, class V>
void setOut(T* out, V&& value)
{
    if (out)
        *out = std::forward<V>(value);
}

} // namespace mox::com
