#pragma once
// Display names of resource types and language ids for the rows of the
// translation tool: the type's description, and the primary and sub-language
// named as the platform's language constants without their prefix.

#include <cstdint>
#include <string>

namespace mox::translate {

// "Dialog box", "Menu", ...; "" for a type without a name.
std::string ResourceTypeName(std::uint16_t type);
// The primary language (low 10 bits): "GERMAN", "ENGLISH", ...; "???" for others.
std::string LanguageName(std::uint16_t language);
// The sub-language (upper 6 bits) of its primary language: "GERMAN",
// "ENGLISH_US", ...; "NEUTRAL", "DEFAULT", "SYS_DEFAULT" for primary 0; "???" for others.
std::string SubLanguageName(std::uint16_t language);

} // namespace mox::translate
