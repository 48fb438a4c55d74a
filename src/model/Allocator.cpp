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
