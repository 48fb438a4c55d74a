#pragma once
#include "model/Allocator.h"

// The heap as the application sets it up at start-up, so that benchmarks
// measure what users get.
inline void UseTheApplicationsHeap(char** argv)
{
    RestartWithHugePageHeap(argv);
    KeepFreedMemoryForReuse();
}
