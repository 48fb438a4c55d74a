/*
 * Checks the settings-import path that runs on first start of a version: detecting that the stored
 * version differs, importing an earlier settings file or refusing one, and offering the import
 * only when another installation's file exists. The fixture snapshots the process-wide settings
 * when each test is constructed and restores them in TearDown, since every test writes to
 * TEnv::Settings. The last test points ZELVANE_HOME and XDG_CONFIG_HOME at temporary folders and
 * reloads, so both the preference file and the search for earlier files stay inside them.
 */
#include "app/SettingsImport.h"
#include "app/Startup.h"
#include "jobs/Env.h"
#include "support/RecordingInteraction.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Puts the process-wide settings back after each test.
class SettingsImport : public ::testing::Test {
protected:
    // Restores the values snapshotted below, undoing whatever the test changed.
    void TearDown() override { TEnv::Settings().Values() = saved; }
    // Initialised at fixture construction, before the test body runs.
    TSettings saved = TEnv::Settings().Values();
};

TEST_F(SettingsImport, FirstStartUntilStamped)
{
    // Any stored version that differs from ZELVANE_VERSION counts as a first start; stamping
    // writes the current version in.
    TEnv::Settings().Values().m_file.m_version = "UNKNOWN";
    EXPECT_TRUE(IsFirstStartOfThisVersion());
    StampSettingsVersion();
    EXPECT_EQ(TEnv::Settings().Values().m_file.m_version, ZELVANE_VERSION);
    EXPECT_FALSE(IsFirstStartOfThisVersion());
}

TEST_F(SettingsImport, TakesAnEarlierFileAndRefusesAnythingElse)
{
    TempDir dir;
    // A file from version 0.9 is accepted, and its bond factor overwrites the current one.
    WriteText(dir.File("zvset.ini"), "[Edit]\nBond Factor=1.3\n[File]\nVersion=0.9\n");
    ASSERT_TRUE(ImportSettings(dir.File("zvset.ini")));
    EXPECT_DOUBLE_EQ(TEnv::Settings().Values().m_edit.m_bondFactor, 1.3);

    const TSettings before = TEnv::Settings().Values();
    // The length 7 keeps the embedded NULs, which a plain C string would cut off.
    WriteText(dir.File("garbage.ini"), std::string("\x7f" "ELF\0\0\x01", 7));
    ScopedRecording rec;
    EXPECT_FALSE(ImportSettings(dir.File("garbage.ini")));
    // Both the binary file and the missing one are refused with one message each. The first
    // message says the file is not a settings file.
    EXPECT_FALSE(ImportSettings(dir.File("missing.ini")));
    EXPECT_TRUE(TEnv::Settings().Values() == before) << "a refused file changes nothing";
    ASSERT_EQ(rec.messages.size(), 2u);
    EXPECT_NE(rec.messages[0].text.find("is not a settings file."), std::string::npos);
}

// The question comes only when another installation left a settings file,
// and whatever the answer, it is on disk before anything else can go wrong.
TEST_F(SettingsImport, AsksOnlyWhenAnEarlierFileExistsAndStoresTheAnswerAtOnce)
{
    TempDir home, config;
    ScopedEnv zelvaneHome("ZELVANE_HOME", home.Path().c_str());
    ScopedEnv xdg("XDG_CONFIG_HOME", config.Path().c_str());
    // Reloads after the environment change, so the preference path lies inside the temporary home.
    TEnv::LoadSettings();
    const std::string ours = TEnv::GetUserPrefPath() + TSettingsFile::kFileName;
    std::filesystem::create_directories(TEnv::GetUserPrefPath());

    ScopedRecording rec;
    TEnv::Settings().Values().m_file.m_version = "UNKNOWN";
    // With no earlier file nothing is asked, yet the version is still stamped and written to disk.
    OfferSettingsImport();
    EXPECT_TRUE(rec.messages.empty()) << "nothing to import, nothing to ask";
    EXPECT_NE(ReadText(ours).find("Version=" ZELVANE_VERSION), std::string::npos);

    // Creates another installation's folder under the redirected config home, with a settings file
    // the search must find.
    std::filesystem::create_directories(config.Path() / "zelvane-0.9");
    WriteText((config.Path() / "zelvane-0.9" / "zvset.ini").string(), "[Edit]\nBond Factor=1.3\n");
    EXPECT_EQ(FindEarlierSettingsFile(), (config.Path() / "zelvane-0.9" / "zvset.ini").string());
    TEnv::Settings().Values().m_file.m_version = "UNKNOWN";
    rec.answers = {EMsgResult::Yes};
    // Yes imports the file and saves at once: the stored file holds both the imported value and
    // the current version.
    OfferSettingsImport();
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_NE(rec.messages[0].text.find("zelvane-0.9"), std::string::npos);
    const std::string saved = ReadText(ours);
    EXPECT_NE(saved.find("Bond Factor=1.3"), std::string::npos);
    EXPECT_NE(saved.find("Version=" ZELVANE_VERSION), std::string::npos);

    // The version is now stamped, so a second offer asks nothing.
    OfferSettingsImport();
    EXPECT_EQ(rec.messages.size(), 1u) << "asked once only";
}

} // namespace
