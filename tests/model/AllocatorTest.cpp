#include "model/Allocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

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

} // namespace
