#pragma once
// Time stamps in the user's time format: strftime with LC_TIME taken from the
// environment (LC_ALL, LC_TIME, LANG) and every other category "C", so that a
// date reads as the user expects while numbers keep their "." elsewhere.

#include <ctime>
#include <string>

namespace mox::base {

// Local time t formatted as strftime's format ("%c", "%x", "%X") in the
// environment's time locale, as UTF-8; the "C" form when that locale is not
// installed. Nothing of the process's own locale is changed.
std::string FormatLocalTime(std::time_t t, const char* format);

} // namespace mox::base
