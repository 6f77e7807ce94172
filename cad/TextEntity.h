#pragma once
// Prototype of a TEXT. The reader never chooses it (TEXT entities are
// skipped like every unknown type); it exists for the factory table.

#include "cad/PointEntity.h"

class CTextEntity : public CPointEntity {
public:
    static bool IsTypeName(const char*) { return false; }
};
