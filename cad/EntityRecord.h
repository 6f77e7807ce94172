#pragma once
// Records attached to an entity in file order: extended-data groups and the
// attributes of a block insertion.

#include "base/SimpleNode.h"

class CEntityRecord : public CSimpleNode {
public:
    enum { kEedGroup = 0, kAttribute = 1 };
    virtual int RecordType() const = 0;
};
