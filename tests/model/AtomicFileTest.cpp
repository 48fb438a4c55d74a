#include "model/AtomicFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Written over in place, a file holds exactly the new bytes whatever it held.
TEST(AtomicFile, OverwriteLeavesExactlyTheNewBytes)
{
    const std::pair<const char*, std::string> cases[] = {
        {"longer before", std::string(5000, 'x')},
        {"shorter before", "ab"},
        {"empty before", ""},
    };
    const std::string content = "new\r\ncontent";
    for (const auto& [name, before] : cases) {
        TempDir dir;
        WriteText(dir.File("f"), before);
        EXPECT_TRUE(OverwriteFile(dir.File("f"), [&](std::ostream& out) { return static_cast<bool>(out << content); }))
            << name;
        EXPECT_EQ(ReadText(dir.File("f")), content) << name;
    }
    TempDir dir;
    EXPECT_TRUE(OverwriteFile(dir.File("missing"), [&](std::ostream& out) { return static_cast<bool>(out << content); }));
    EXPECT_EQ(ReadText(dir.File("missing")), content);
    EXPECT_FALSE(OverwriteFile(dir.File("no/such/folder/f"), [](std::ostream&) { return true; }));
}

} // namespace
