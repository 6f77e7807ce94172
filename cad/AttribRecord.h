#pragma once
// One ATTRIB of an INSERT: its tag (group 2) and value (group 1).

#include "cad/EntityRecord.h"
#include "cad/HeapString.h"

class CAttribRecord : public CEntityRecord {
public:
    int RecordType() const override { return kAttribute; }

    CHeapString tag;
    CHeapString value;
};
