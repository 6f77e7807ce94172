#pragma once
// The resources library: the platform's resource container and the formats in
// it, for the language support (texts, version checks), the translation tool
// (rewriting libraries) and the installation checker (versions by path).
//
//   ResourceFile.h       the 32-bit .res container: load, find, edit, save
//   ResId.h              ordinal or text ids, the standard type ordinals
//   StringTable.h        string-table blocks of 16, strings by id and language
//   VersionInfo.h        version information: fixed part, string and var blocks, queries
//   IconGroup.h          icon and cursor groups put together as .ico / .cur files
//   EmbeddedResources.h  a module's own resources in its ELF file, versions by path
//   ElfSection.h         the ELF section reader behind it
//
// Text conversions (UTF-16, Windows-1252) are platform/text's.
//
// Build side (cmake/MoxHelpers.cmake): mox_compile_rc, mox_language_library,
// mox_embed_resources.

#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/ResId.h"
#include "platform/resources/ResourceFile.h"
#include "platform/resources/StringTable.h"
#include "platform/resources/VersionInfo.h"
