#pragma once
// The number conversions of option and header texts, without the user's
// locale: leading blanks, an optional sign and as many digits as stand there.

#include <cstdint>
#include <string>
#include <string_view>

namespace mox::postproc {

// 0 when no digits lead; clamped to the 32-bit range.
std::int32_t LeadingInt(std::string_view text);
// 0.0 when no number leads.
double LeadingDouble(std::string_view text);
// "%f", then trailing zeros after the point and a trailing point removed.
std::string ShortDouble(double value);

} // namespace mox::postproc
