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

// Local time t as the program's German messages show it, whatever the
// locale: "01.12.2026 08:00:00" (a cron job runs under the "C" locale, whose
// "12/01/26" a German reader takes for another day).
std::string FormatGermanDateTime(std::time_t t);
// Only the time of day: "08:00:00".
std::string FormatGermanTimeOfDay(std::time_t t);

} // namespace mox::base
