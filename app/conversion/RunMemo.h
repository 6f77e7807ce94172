#pragma once
// What another part of the conversion keeps through the connection for one
// run (the parameter blocks' fill layouts): forgotten when a run begins and
// when it ends. The connection knows it by this face alone, so that it does
// not depend on the part that keeps it.

class CRunMemo {
public:
    virtual ~CRunMemo() = default;
    virtual void Clear() = 0;
};
