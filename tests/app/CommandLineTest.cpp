/*
 * Tests TCommandLine with gtest. Process receives the argument list and a set of
 * RCommandLineActions callbacks. FakeActions turns each callback into a recorded string, so a test
 * can compare the exact order of opens, SMILES builds, saves and tool runs. The fixture writes
 * a.mol into a temporary folder so the input file exists. Console messages are captured from
 * stdout, and IsSilent and HelpText are checked separately.
 */
#include "app/CommandLine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Records what the command line asked for.
struct FakeActions {
    // Each entry is "open", "smiles", "save" or "tool" followed by its arguments, in the order
    // Process made the calls.
    std::vector<std::string> calls;
    std::string input;
    bool openSucceeds = true;
    bool saveSucceeds = true;

    RCommandLineActions Actions()
    {
        RCommandLineActions a;
        // The opened path is stored so inputPath can return it, and the return value lets a test
        // make opening fail.
        a.openInput = [this](const std::string& path) {
            calls.push_back("open " + path);
            input = path;
            return openSucceeds;
        };
        a.buildFromSmiles = [this](const std::string& smiles, const std::string& builder) {
            calls.push_back("smiles " + smiles + " " + builder);
            return true;
        };
        a.save = [this](const std::string& path) {
            calls.push_back("save " + path);
            return saveSucceeds;
        };
        // Returns the last path that was opened. The -o test shows saves being placed beside that
        // input.
        a.inputPath = [this] { return input; };
        a.runTool = [this](const std::string& option, const std::vector<std::string>& args) {
            std::string call = "tool " + option;
            for (const auto& arg : args) call += " " + arg;
            calls.push_back(call);
            return true;
        };
        return a;
    }
};

class CommandLineTest : public ::testing::Test {
protected:
    // The file only needs to exist, since opening it is faked and its content is never parsed.
    void SetUp() override { WriteText(mol, "x"); }
    TempDir dir;
    // dir is declared before mol, so the folder exists when the path is built.
    std::string mol = dir.File("a.mol");
    FakeActions fake;
};

TEST_F(CommandLineTest, SilentSwitchAnywhereInAnyCase)
{
    // The silent switch is recognised as -s or /S in any position, while a longer option such as
    // -smiles is not.
    EXPECT_TRUE(TCommandLine::IsSilent({"a.mol", "-o", "xyz", "-s"}));
    EXPECT_TRUE(TCommandLine::IsSilent({"/S", "a.mol"}));
    EXPECT_FALSE(TCommandLine::IsSilent({"a.mol", "-smiles"}));
}

TEST_F(CommandLineTest, OptionsRunLeftToRightAndOSavesBesideTheInput)
{
    // -s records no call. Both "xyz" and ".pdb" save beside a.mol, and -molsv passes its three
    // arguments to the tool.
    EXPECT_TRUE(TCommandLine::Process({mol, "-hadd", "-s", "-o", "xyz", "-o", ".pdb", "-molsv", "2", "a", "b"},
                                      fake.Actions()));
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"open " + mol, "tool -hadd", "save " + dir.File("a.xyz"),
                                                    "save " + dir.File("a.pdb"), "tool -molsv 2 a b"}));
}

TEST_F(CommandLineTest, MissingArgumentsEndTheRun)
{
    testing::internal::CaptureStdout();
    // -slab finds only 2 of its 10 arguments before -hadd, so the run ends after -hdel and -hadd
    // never runs.
    EXPECT_FALSE(TCommandLine::Process({mol, "-hdel", "-slab", "1", "2", "-hadd"}, fake.Actions()));
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"open " + mol, "tool -hdel"}));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("-slab must have 10 arguments"), std::string::npos);
}

TEST_F(CommandLineTest, InputFailuresStopBeforeAnyOption)
{
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::string missing = dir.File("missing.mol");
    // A missing input, or two SMILES builders at once, fails before any callback is made.
    for (const Case& c : {Case{{missing, "-hadd"}, "not found. \nSpecify input file at first argument."},
                          Case{{"CCO", "-smiles", "-smilesbabel", "-hadd"}, "you must specify one of"}}) {
        FakeActions local;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(TCommandLine::Process(c.args, local.Actions()));
        EXPECT_NE(testing::internal::GetCapturedStdout().find(c.message), std::string::npos) << c.message;
        EXPECT_TRUE(local.calls.empty());
    }
    // When opening fails, only the open call is recorded and no option runs.
    fake.openSucceeds = false;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(TCommandLine::Process({mol, "-hadd"}, fake.Actions()));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR: Failed to read input file : " + mol), std::string::npos);
    EXPECT_EQ(fake.calls.size(), 1u);
}

TEST_F(CommandLineTest, SmilesUnknownOptionsAndMolsvCheck)
{
    testing::internal::CaptureStdout();
    // The SMILES build runs, while the unknown option and the -molsv mode of 4 each print an error
    // and fail the run.
    EXPECT_FALSE(TCommandLine::Process({"c1ccccc1", "-smilesballoon", "-bogus", "-molsv", "4", "x", "y"},
                                       fake.Actions()));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"smiles c1ccccc1 -smilesballoon"}));
    EXPECT_NE(out.find("Unknown command -bogus"), std::string::npos);
    EXPECT_NE(out.find("First argument of -molsv must be 1, 2 or 3"), std::string::npos);
}

// A script relies on the status: an unknown option fails the run although
// the options after it still run and succeed.
TEST_F(CommandLineTest, UnknownOptionFailsTheRunButLaterOptionsStillRun)
{
    testing::internal::CaptureStdout();
    EXPECT_FALSE(TCommandLine::Process({mol, "-bogus", "-hadd"}, fake.Actions()));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(fake.calls.back(), "tool -hadd");
}

TEST(CommandLineHelp, ListsEveryOptionWithItsArguments)
{
    const std::string help = TCommandLine::HelpText();
    // Each option is checked with its two-space indent and trailing space, so only a real help
    // entry matches and not a mention elsewhere.
    for (const char* line : {"  -molsv MODE A B ", "  -o EXT ", "  -outfile FILE ", "  -hadd ", "  -smiles ",
                             "  -s ", "  --version "})
        EXPECT_NE(help.find(line), std::string::npos) << line;
    EXPECT_NE(help.find("Examples:"), std::string::npos);
}

TEST_F(CommandLineTest, OutfileRelativeToWorkingFolderWhenItsFolderIsMissing)
{
    // Runs in the temporary folder. Because "nowhere" does not exist there, the first -outfile
    // resolves to b.xyz in that folder. The working folder is restored straight after capture so
    // later tests are unaffected.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    fake.saveSucceeds = false;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(TCommandLine::Process({mol, "-outfile", "nowhere/b.xyz", "-outfile", dir.File("c.xyz")},
                                       fake.Actions()));
    const std::string out = testing::internal::GetCapturedStdout();
    std::filesystem::current_path(cwd);
    // calls[0] is the open. Both saves are attempted even though every save fails.
    EXPECT_EQ(fake.calls[1], "save " + dir.File("b.xyz"));
    EXPECT_EQ(fake.calls[2], "save " + dir.File("c.xyz"));
    EXPECT_NE(out.find("Failed to save " + dir.File("b.xyz")), std::string::npos);
}

TEST_F(CommandLineTest, NoArgumentsDoNothing)
{
    // No arguments, or only the silent switch, succeed without calling anything.
    EXPECT_TRUE(TCommandLine::Process({}, fake.Actions()));
    EXPECT_TRUE(TCommandLine::Process({"-s"}, fake.Actions()));
    EXPECT_TRUE(fake.calls.empty());
}

} // namespace
