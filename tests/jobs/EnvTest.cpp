#include "jobs/Env.h"
#include "model/Language.h"
#include "support/RecordingInteraction.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <unistd.h>
#include <string>

namespace fs = std::filesystem;

namespace {

// Starts env_instance_probe; it stays up until Stop.
struct Probe {
    FILE* in = nullptr;  // its standard input
    std::string tmpPath, state, stackPath;

    explicit Probe(const TempDir& scratch, int index)
    {
        const std::string out = scratch.File("probe" + std::to_string(index) + ".out");
        // Keeps the probe alive while we hold the pipe open.
        in = popen((std::string(ENV_INSTANCE_PROBE) + " > '" + out + "'").c_str(), "w");
        for (int i = 0; i < 500 && state.empty(); ++i) {
            usleep(10000);
            std::istringstream text(ReadText(out));
            std::string lines[3];
            if (std::getline(text, lines[0]) && std::getline(text, lines[1]) && std::getline(text, lines[2])) {
                tmpPath = lines[0];
                state = lines[1];
                stackPath = lines[2];
            }
        }
    }
    void Stop()
    {
        if (in) pclose(in);
        in = nullptr;
    }
    ~Probe() { Stop(); }
};

TEST(Env, FoldersFollowZelvaneHome)
{
    TempDir home;
    ScopedEnv env("ZELVANE_HOME", home.Path().c_str());
    EXPECT_EQ(TEnv::GetUserPrefPath(), home.File("UserPref") + "/");
    EXPECT_EQ(TEnv::GetUserDataPath(), home.File("UserData") + "/");
    EXPECT_EQ(TEnv::GetRuntimePath(), home.File("tmp") + "/");
    EXPECT_EQ(TEnv::GetUserZVYPath(), home.File("UserData") + "/zvy/");
    EXPECT_EQ(TEnv::GetBinPath(), TEnv::GetZVSystemPath() + "bin/");
}

TEST(Env, XdgFoldersWithoutZelvaneHome)
{
    ScopedEnv home("ZELVANE_HOME", nullptr);
    ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    ScopedEnv user("HOME", "/home/u");
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    ScopedEnv tmp("TMPDIR", "/scratch");
    EXPECT_EQ(TEnv::GetUserPrefPath(), "/cfg/zelvane/");
    EXPECT_EQ(TEnv::GetUserDataPath(), "/home/u/.local/share/zelvane/");
    EXPECT_EQ(TEnv::GetRuntimePath(), "/scratch/zelvane-" + std::to_string(getuid()) + "/");
}

TEST(Env, InstancesGetTheirOwnTemporaryFoldersAndKeepEachOthers)
{
    TempDir home;
    ScopedEnv env("ZELVANE_HOME", home.Path().c_str());
    fs::create_directories(home.Path() / "tmp" / "zv_tmp_3"); // left behind by a crash
    fs::create_directories(home.Path() / "tmp" / "zv_stack_0");

    Probe first(home, 1);
    ASSERT_EQ(first.state, "alone");
    EXPECT_FALSE(fs::exists(home.Path() / "tmp" / "zv_tmp_3")) << "stale folder removed by a lone instance";
    EXPECT_EQ(first.stackPath, home.File("tmp/zv_stack_0") + "/") << "the stale stack folder was removed first";
    Probe second(home, 2);
    ASSERT_EQ(second.state, "other");
    EXPECT_NE(first.tmpPath, second.tmpPath);
    EXPECT_EQ(second.stackPath, home.File("tmp/zv_stack_1") + "/");
    EXPECT_TRUE(fs::is_directory(first.tmpPath)) << "the second instance must not clean";
    EXPECT_TRUE(fs::is_directory(first.stackPath));
    EXPECT_TRUE(fs::is_directory(second.tmpPath));

    first.Stop();
    Probe third(home, 3);
    EXPECT_EQ(third.state, "other") << "the second still runs";
    EXPECT_TRUE(fs::is_directory(second.tmpPath));
    second.Stop();
    third.Stop();

    Probe alone(home, 4);
    EXPECT_EQ(alone.state, "alone");
    EXPECT_FALSE(fs::exists(second.tmpPath));
    EXPECT_EQ(alone.tmpPath, home.File("tmp/zv_tmp_1") + "/");
}

TEST(Env, AllTemporaryFoldersTakenFallsBackToTheLast)
{
    TempDir home;
    ScopedEnv env("ZELVANE_HOME", home.Path().c_str());
    Probe holder(home, 1); // keeps the folders from being cleaned
    for (int n = 1; n <= 1000; ++n) fs::create_directories(home.Path() / "tmp" / ("zv_tmp_" + std::to_string(n)));
    Probe late(home, 2);
    EXPECT_EQ(late.state, "other");
    EXPECT_EQ(late.tmpPath, home.File("tmp/zv_tmp_1000") + "/");
}

TEST(Env, LanguageFollowsSettingAndLocale)
{
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv messages("LC_MESSAGES", nullptr);
    struct Case {
        int setting;
        const char* lang;
        bool japanese;
    };
    for (const Case& c : {Case{0, "ja_JP.UTF-8", true}, Case{0, "en_US.UTF-8", false}, Case{0, "C", false},
                          Case{1, "en_US.UTF-8", true}, Case{2, "ja_JP.UTF-8", false}}) {
        ScopedEnv lang("LANG", c.lang);
        TEnv::SetLang(c.setting);
        EXPECT_EQ(TEnv::IsLangJP(), c.japanese) << c.setting << " " << c.lang;
        EXPECT_EQ(GetLanguage() == ELanguage::Japanese, c.japanese);
    }
    TEnv::SetLang(1);
    EXPECT_EQ(TEnv::GetMsg(14), "デバッグモードは保証の対象外です。");
    TEnv::SetLang(2);
    EXPECT_EQ(TEnv::GetMsg(14), "There is no warranty on debug mode.");
    EXPECT_EQ(TEnv::GetMsg(19), "");
}

TEST(Env, SilencedWarningsAskNothing)
{
    ScopedRecording recorder;
    TEnv::SetFlagHideMsg(3, false);
    recorder.checkDontShowAgain = true;
    EXPECT_TRUE(TEnv::AskContinueIfFlagFalse(3)); // default answer of the question is Yes
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_EQ(recorder.messages[0].text, TEnv::GetMsg(3));
    EXPECT_EQ(recorder.messages[1].text, "Do you want to continue?");
    EXPECT_TRUE(TEnv::GetFlagHideMsg(3));

    recorder.messages.clear();
    EXPECT_TRUE(TEnv::AskContinueIfFlagFalse(3));
    TEnv::ShowMsgIfFlagFalse(3);
    EXPECT_TRUE(recorder.messages.empty());
    TEnv::SetFlagHideMsg(3, false);
}

TEST(Env, SettingsDriveLanguageTimeoutAndSilencedWarnings)
{
    TempDir home;
    ScopedEnv env("ZELVANE_HOME", home.Path().c_str());
    fs::create_directories(home.Path() / "UserPref");
    const std::string file = home.File("UserPref/zvset.ini");
    const std::string text = "[Environment]\nLanguage=1\nTimeout=7\nFlagHideMsg 5=1\n[Mine]\nkept=yes\n";
    WriteText(file, text);

    EXPECT_TRUE(TEnv::LoadSettings());
    EXPECT_TRUE(TEnv::IsLangJP());
    EXPECT_EQ(TEnv::GetTimeoutMS(), 7000);
    EXPECT_TRUE(TEnv::GetFlagHideMsg(5));
    EXPECT_EQ(ReadText(file), text) << "loading never writes";

    TEnv::SetFlagHideMsg(6, true);
    TEnv::SetLang(2);
    ASSERT_TRUE(TEnv::SaveSettings());
    const std::string saved = ReadText(file);
    EXPECT_NE(saved.find("FlagHideMsg 6=1"), std::string::npos);
    EXPECT_NE(saved.find("Language=2"), std::string::npos);
    EXPECT_NE(saved.find("[Mine]\nkept=yes"), std::string::npos);

    WriteText(file, "");
    TEnv::LoadSettings(); // back to defaults for the other tests
    EXPECT_EQ(TEnv::GetTimeoutMS(), 60000);
}

TEST(Env, DiagnosticsNameMachineAndMemory)
{
    const std::string text = TEnv::GetDiagnostics();
    for (const char* label : {"Application: ", "Computer: ", "User: ", "IP address: ", "Physical memory: ", "Platform: "})
        EXPECT_NE(text.find(label), std::string::npos) << label;
    EXPECT_NE(text.find(" KB total"), std::string::npos);
}

} // namespace
