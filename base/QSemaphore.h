#pragma once
// A process-wide lock: an unnamed semaphore with initial and maximum count 1.
// It is not recursive: a thread that holds it and locks again waits for ever.
// A failed creation leaves no handle, and lock and unlock then return at once.

#include "base/OsWrappers.h"

class CQSemaphore {
public:
    CQSemaphore() : handle_(osCreateSemaphore()) {}
    ~CQSemaphore() { osCloseHandle(handle_); }
    CQSemaphore(const CQSemaphore&) = delete;
    CQSemaphore& operator=(const CQSemaphore&) = delete;

    void lock() { osWaitSemaphore(handle_); }
    void unlock() { osReleaseSemaphore(handle_); }

private:
    OsSemaphoreHandle handle_;
};
