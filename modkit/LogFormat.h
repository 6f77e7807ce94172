#pragma once
// Formatting of log texts. Their formats come from language libraries that
// the translation tool rewrites, so they are checked against the arguments
// actually passed (base/SafeFormat.h): a conversion without argument prints
// "<missing>", "%n" prints "<refused %n>", and a width or precision beyond
// CSafeFormat::maxWidth prints "<width out of range>" (its argument is used
// up, so the ones after it stay in place). A malformed format is logged as
// it stands followed by "<malformed format>".

#include "base/SafeFormat.h"

#include <span>
#include <string>
#include <string_view>

namespace mox::msglog {

inline constexpr const char* kWidthOutOfRange = "<width out of range>";
inline constexpr const char* kMalformedFormat = "<malformed format>";

std::string formatLogText(std::string_view format, std::span<const CSafeFormat::Arg> args);

inline std::string formatLogText(std::string_view format, std::initializer_list<CSafeFormat::Arg> args)
{
    return formatLogText(format, std::span<const CSafeFormat::Arg>(args.begin(), args.size()));
}

} // namespace mox::msglog
