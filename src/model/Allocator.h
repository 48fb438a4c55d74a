#pragma once
#include <cstddef>

// Large models are allocated and freed over and over (undo snapshots, file
// reads). Keeps freed memory in the process for reuse instead of returning
// it to the system and paying for fresh zeroed pages each time.
void KeepFreedMemoryForReuse();

// Asks the system to back the whole pages inside [data, data + bytes) with
// huge pages: a large list then costs one page fault per 2 MB instead of
// one per 4 KB when it is first written. Does nothing for small ranges.
void AdviseHugePages(const void* data, size_t bytes);
