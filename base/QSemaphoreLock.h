#pragma once
// Holds a CQSemaphore for the life of a local object, so the lock is also
// released when the guarded body is left by an exception.

#include "base/QSemaphore.h"

class CQSemaphoreLock {
public:
    explicit CQSemaphoreLock(CQSemaphore* semaphore) : semaphore_(semaphore)
    {
        if (semaphore_ != nullptr)
            semaphore_->lock();
    }
    explicit CQSemaphoreLock(CQSemaphore& semaphore) : CQSemaphoreLock(&semaphore) {}
    ~CQSemaphoreLock()
    {
        if (semaphore_ != nullptr)
            semaphore_->unlock();
    }
    CQSemaphoreLock(const CQSemaphoreLock&) = delete;
    CQSemaphoreLock& operator=(const CQSemaphoreLock&) = delete;

private:
    CQSemaphore* semaphore_;
};
