#pragma once
// Where a stored entity stands in its drawing's file, for a message that
// names it so that a user can find it: its type, its handle (group 5) and
// the line of its group 0. The drawing keeps only the entity's file
// position, so the file is read again there.

#include <string>

namespace mox::caddoc {

struct CEntityPlace {
    std::string type; // empty when the file no longer holds an entity there
    std::string handle; // empty when the entity has none
    int line = 0; // 0 when unknown
};

// The place of the entity whose group 0 begins at position in the file.
CEntityPlace FindEntityPlace(const std::string& path, long position);

// "TYPE, Handle H, Layer L, Zeile N", leaving out what is unknown; kind
// stands for the type when the file gives none.
std::string DescribeEntity(const CEntityPlace& place, const char* kind, const char* layer);

} // namespace mox::caddoc
