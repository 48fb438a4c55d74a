#include "model/Allocator.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

void KeepFreedMemoryForReuse()
{
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

void AdviseHugePages(const void* data, size_t bytes)
{
    constexpr uintptr_t kHugePage = 2u << 20;
    if (bytes < 2 * kHugePage) return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHugePage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void StartHeapOnHugePage()
{
    constexpr uintptr_t kHugePage = 2u << 20;
    constexpr uintptr_t kChunkHeader = 2 * sizeof(size_t);
    constexpr int kDefaultTopPad = 128 << 10;
    KeepFreedMemoryForReuse(); // the block below must come from the heap, not from a mapping of its own
    // New blocks are cut from the heap's last free chunk, which ends at the break.
    const uintptr_t top = reinterpret_cast<uintptr_t>(sbrk(0)) - mallinfo2().keepcost;
    const uintptr_t boundary = (top + kHugePage - 1) & ~(kHugePage - 1);
    // What lies below the boundary becomes one block that is never freed nor
    // written: address space only. The heap grows past a whole huge page
    // beyond it in the same step, so the advice covers mapped memory.
    if (boundary - top > 2 * kChunkHeader) {
        mallopt(M_TOP_PAD, static_cast<int>(kHugePage + kDefaultTopPad));
        static void* volatile gap;
        gap = std::malloc(boundary - top - 2 * kChunkHeader);
        mallopt(M_TOP_PAD, kDefaultTopPad);
        if (!gap) return;
    }
    madvise(reinterpret_cast<void*>(boundary), kHugePage, MADV_HUGEPAGE);
}

void ReturnFreedMemory() { malloc_trim(0); }

void ReleasePages(const void* data, size_t bytes)
{
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

namespace {

constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kHugePageHeap = "glibc.malloc.hugetlb=1";
// The value the environment had before the restart: "-" for none, "+" and the value.
constexpr const char* kOuterTunables = "ZELVANE_OUTER_GLIBC_TUNABLES";

void RestoreTunables(const char* outer)
{
    if (outer[0] == '+') setenv(kTunables, outer + 1, 1);
    else unsetenv(kTunables);
    unsetenv(kOuterTunables);
}

} // namespace

void RestartWithHugePageHeap(char* argv[])
{
    if (const char* outer = std::getenv(kOuterTunables)) {
        const std::string saved = outer; // unsetenv frees it
        RestoreTunables(saved.c_str());
        return;
    }
    const char* tunables = std::getenv(kTunables);
    if (tunables && std::strstr(tunables, "glibc.malloc.hugetlb")) return;
    const std::string outer = tunables ? std::string("+") + tunables : std::string("-");
    const std::string inner = tunables && *tunables ? std::string(tunables) + ":" + kHugePageHeap : kHugePageHeap;
    setenv(kOuterTunables, outer.c_str(), 1);
    setenv(kTunables, inner.c_str(), 1);
    execv("/proc/self/exe", argv);
    RestoreTunables(outer.c_str());
}
