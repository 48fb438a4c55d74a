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

// Gives the whole free pages of the heap back to the system, for a reader
// that frees its blocks while it fills the final list.
void ReturnFreedMemory();

// Gives the whole pages inside [data, data + bytes) back to the system; they
// read as zeros afterwards. For a large scratch buffer a reader has passed.
void ReleasePages(const void* data, size_t bytes);

// Lets the heap's next allocations start on a fresh huge page, for a short run
// that will not start again: a few hundred small-page faults, each costly on a
// virtual machine, become one. Leaves the heap as it is where the system
// refuses huge pages or the heap cannot grow.
void StartHeapOnHugePage();

// Starts the program again, once, with the C library's heap advised onto huge
// pages (a setting the library reads only at start-up): page faults on fresh
// memory are most of what a large read costs. A setting of the user's wins,
// and the programs we start see the environment as it was. Call it first in
// main; when it cannot start again the program goes on as it is.
void RestartWithHugePageHeap(char* argv[]);
