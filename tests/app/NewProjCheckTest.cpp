/*
 * Checks the two helpers behind the new-project dialog. ProposeProjName picks the first free
 * project name in a folder. ConfirmNewProj checks a name and location, returning the project file
 * path or an empty string when it refuses. Every refusal, warning and question goes through the
 * recorded interaction, so the tests compare message texts and feed Yes, No or OK answers in
 * order.
 */
#include "app/NewProjCheck.h"
#include "jobs/Env.h"
#include "support/RecordingInteraction.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Message texts in recording order.
std::vector<std::string> Texts(const RecordingInteraction& rec)
{
    std::vector<std::string> texts;
    for (const RUserMessage& m : rec.messages) texts.push_back(m.text);
    return texts;
}

TEST(NewProjName, ProposalSkipsTakenProjectFolders)
{
    TempDir dir;
    EXPECT_EQ(ProposeProjName(dir.Path().string()), "project");
    // A folder and a plain file each block a name: project and project_1 are taken, so project_2
    // is the answer even though project_3 exists.
    fs::create_directory(dir.Path() / "project.zvpjdata");
    WriteText(dir.File("project_1.zvpjdata"), "a file takes the name too");
    fs::create_directory(dir.Path() / "project_3.zvpjdata");
    EXPECT_EQ(ProposeProjName(dir.Path().string()), "project_2");
}

TEST(NewProjName, RefusalsComeInOrderAndKeepTheDialogOpen)
{
    TempDir dir;
    ScopedRecording rec;
    // Empty, reserved and spaced names are each refused with one message and an empty path.
    for (const char* name : {"", "g16", "lammps", "my proj"}) EXPECT_EQ(ConfirmNewProj(dir.Path().string(), name), "");
    EXPECT_EQ(ConfirmNewProj(dir.File("missing"), "calc"), "");
    EXPECT_EQ(ConfirmNewProj(dir.Path().string(), "g16 x"), "") << "the key check looks at the whole name";
    EXPECT_EQ(Texts(rec), (std::vector<std::string>{"Enter project name", "Project name entered is not allowed.",
                                                    "Project name entered is not allowed.",
                                                    "Project name cannot contain spaces.", "Invalid directory",
                                                    "Project name cannot contain spaces."}));
}

TEST(NewProjName, TypedExtensionIsDropped)
{
    TempDir dir;
    ScopedRecording rec;
    // The typed ".ZVPJ" is dropped whatever its case, giving <dir>/calc.zvpjdata/calc.zvpj.
    EXPECT_EQ(ConfirmNewProj(dir.Path().string(), "calc.ZVPJ"), (dir.Path() / "calc.zvpjdata/calc.zvpj").string());
    EXPECT_TRUE(rec.messages.empty());
}

TEST(NewProjName, OverwriteRemovesTheOldProjectOnlyOnYes)
{
    TempDir dir;
    const fs::path old = dir.Path() / "calc.zvpjdata";
    fs::create_directories(old / "work1_GAU_OPT");
    WriteText((old / "calc.zvpj").string(), "<zvpj/>");
    WriteText(dir.File("canary.txt"), "stays");

    ScopedRecording rec;
    // No to the overwrite question gives a "Canceled." message and leaves the old project and its
    // job folder in place.
    rec.answers = {EMsgResult::No};
    EXPECT_EQ(ConfirmNewProj(dir.Path().string(), "calc"), "");
    EXPECT_EQ(Texts(rec), (std::vector<std::string>{"\"calc.zvpj\" already exists. Do you want to overwrite ?",
                                                    "Canceled."}));
    EXPECT_EQ(rec.messages[0].buttons, EMsgButtons::YesNo);
    EXPECT_TRUE(fs::exists(old / "work1_GAU_OPT"));

    rec.messages.clear();
    rec.answers = {EMsgResult::Yes};
    EXPECT_EQ(ConfirmNewProj(dir.Path().string(), "calc"), (old / "calc.zvpj").string());
    EXPECT_EQ(rec.messages.size(), 1u);
    // Yes removes the whole calc.zvpjdata folder but nothing beside it, and only the question is
    // recorded.
    EXPECT_FALSE(fs::exists(old));
    EXPECT_EQ(ReadText(dir.File("canary.txt")), "stays");
}

TEST(NewProjName, PathWarningsLetTheUserStop)
{
    TempDir dir;
    const fs::path blank = dir.Path() / "with blank";
    fs::create_directory(blank);
    const std::string blankWarning = TEnv::GetMsg(1);
    ScopedRecording rec;
    // Each path warning is an OK message followed by a Yes/No question; No to the first one stops
    // with an empty path.
    rec.answers = {EMsgResult::OK, EMsgResult::No};
    EXPECT_EQ(ConfirmNewProj(blank.string(), "calc"), "");
    EXPECT_EQ(Texts(rec), (std::vector<std::string>{blankWarning, "Do you want to continue?"}));

    // Going on through every warning: the odd character and the leading hyphen too.
    rec.messages.clear();
    // Three warnings here: the blank in the folder, then GetMsg(3) and GetMsg(4) for the name;
    // each takes OK then Yes, six answers in all.
    rec.answers = {EMsgResult::OK, EMsgResult::Yes, EMsgResult::OK, EMsgResult::Yes, EMsgResult::OK, EMsgResult::Yes};
    EXPECT_EQ(ConfirmNewProj(blank.string(), "-calc+1"), (blank / "-calc+1.zvpjdata/-calc+1.zvpj").string());
    EXPECT_EQ(Texts(rec), (std::vector<std::string>{blankWarning, "Do you want to continue?", TEnv::GetMsg(3),
                                                    "Do you want to continue?", TEnv::GetMsg(4),
                                                    "Do you want to continue?"}));
}

} // namespace
