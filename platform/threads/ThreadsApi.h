#pragma once
// What libMoxThreads.so exports; everything else in it stays hidden.
#define MOX_THREADS_API __attribute__((visibility("default")))
