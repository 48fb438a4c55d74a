#include "model/Allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

// gcc and clang name AddressSanitizer differently.
#if defined(__SANITIZE_ADDRESS__)
#define WITH_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WITH_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

std::optional<std::string> Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void SetEnv(const char* name, const std::optional<std::string>& value)
{
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
}

// The paths that do not start the program again: the second start, which
// hands the environment back as it was, and a setting of the user's.
TEST(HugePageHeap, RestartLeavesTheEnvironmentAsItWas)
{
    struct RCase {
        std::optional<std::string> tunables, outer, expected;
    };
    const RCase cases[] = {
        {"glibc.malloc.hugetlb=1", "-", std::nullopt},
        {"a.b=2:glibc.malloc.hugetlb=1", "+a.b=2", "a.b=2"},
        {"glibc.malloc.hugetlb=1", "+", ""},
        {"glibc.malloc.hugetlb=0", std::nullopt, "glibc.malloc.hugetlb=0"},
    };
    const std::optional<std::string> saved = Env("GLIBC_TUNABLES");
    char program[] = "test";
    char* argv[] = {program, nullptr};
    for (const RCase& c : cases) {
        SetEnv("GLIBC_TUNABLES", c.tunables);
        SetEnv("ZELVANE_OUTER_GLIBC_TUNABLES", c.outer);
        RestartWithHugePageHeap(argv);
        EXPECT_EQ(Env("GLIBC_TUNABLES"), c.expected) << c.tunables.value_or("(none)");
        EXPECT_FALSE(Env("ZELVANE_OUTER_GLIBC_TUNABLES"));
    }
    SetEnv("GLIBC_TUNABLES", saved);
}

// Blocks cut after the call start at a 2 MB boundary, where the heap was
// advised onto a huge page, whatever the break was before.
TEST(HugePageHeap, BlocksAfterTheStartBeginOnAHugePageBoundary)
{
#if defined(WITH_ADDRESS_SANITIZER)
    GTEST_SKIP() << "the sanitizer's allocator does not cut blocks from the break";
#endif
    void* before = std::malloc(40 << 10); // moves the break off any boundary
    StartHeapOnHugePage();
    void* block = std::malloc(256 << 10);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (2u << 20), 0u);
    static_cast<char*>(block)[0] = 1; // the memory is usable
    std::free(block);
    std::free(before);
}

} // namespace
