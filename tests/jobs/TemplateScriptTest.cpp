/*
 * Exercises the template-script helpers: version comparison, validity checks on a custom template,
 * saving templates to the user preference folder under a temporary home directory, and building a
 * run script from a saved template by swapping its header and replacing aliases.
 */
#include "jobs/TemplateScript.h"
#include "support/RecordingInteraction.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(TemplateScript, VersionsAndValidity)
{
    // Versions compare part by part as numbers: 10 is greater than 3, so 11.10.0 is newer than
    // 11.3.2 even though a character comparison would say otherwise; a shorter version such as
    // 11.3 is compared the same way.
    EXPECT_TRUE(CheckVersionNewerOrEqualTo("11.10.0", "11.3.2"));
    EXPECT_TRUE(CheckVersionNewerOrEqualTo("11.3.2", "11.3.2"));
    EXPECT_FALSE(CheckVersionNewerOrEqualTo("11.2.1", "11.3"));
    struct Case {
        std::vector<std::string> lines;
        const char* refusal;
        bool warns;
    };
    // An empty refusal means the script is accepted; the 11.2.1 passed below is the lowest version
    // accepted, so 11.1.0 is refused while 11.3.2 passes, and a missing marker line is refused
    // before the version is looked at.
    const Case cases[] = {
        {{"#!/bin/bash", "#ZV_SCRIPT_HEADER", "#ZV VERSION 11.3.2", "#ZV_SCRIPT_BODY", "g16 < %ZV_INPUT%"}, "", false},
        {{"#ZV_SCRIPT_HEADER", "#ZV VERSION 11.3.2", "#ZV_SCRIPT_BODY", "mpirun -np $np x"}, "", true},
        {{"#ZV VERSION 11.3.2", "#ZV_SCRIPT_BODY"}, "Template script must contain \"#ZV_SCRIPT_HEADER\"", false},
        {{"#ZV_SCRIPT_HEADER", "#ZV VERSION 11.3.2"}, "Template script must contain \"#ZV_SCRIPT_BODY\"", false},
        {{"#ZV_SCRIPT_HEADER", "#ZV_SCRIPT_BODY"},
         "Do not erase the line with \"#ZV VERSION\" in the script file. Please generate a new script file again.", false},
        {{"#ZV_SCRIPT_HEADER", "#ZV VERSION 11.1.0", "#ZV_SCRIPT_BODY"},
         "Specified script file is no longer supported.Please generate a new script file again.", false},
    };
    for (const Case& c : cases) {
        std::string warning;
        EXPECT_EQ(CheckValidCustomScript(c.lines, "11.2.1", warning), c.refusal);
        // The warning string is filled only for the $np case, and that script is still accepted.
        EXPECT_EQ(!warning.empty(), c.warns);
    }
}

TEST(TemplateScript, RunScriptKeepsDirectivesTakesOurHeaderAndReplacesAliases)
{
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "UserPref");
    // ScopedEnv points the home variable at the temporary folder for this test only, so templates
    // are saved and listed there.
    ScopedEnv home("ZELVANE_HOME", dir.Path().c_str());
    const std::vector<std::string> tmpl{"#!/bin/bash", "#PBS -l nodes=1:ppn=%ZV_NUM_PROC%", "#ZV_SCRIPT_HEADER",
                                        "user header line", "#ZV VERSION 11.3.2", "#ZV_SCRIPT_BODY",
                                        "mopac %ZV_INPUT% > %ZV_PREFIX%.log"};
    ASSERT_TRUE(SaveRemoteScriptTemplate("mopac.txt", tmpl));
    {
        ScopedRecording recording;
        // A second save under the same name is refused, and the user is told why.
        EXPECT_FALSE(SaveRemoteScriptTemplate("mopac.txt", tmpl));
        EXPECT_EQ(recording.messages.at(0).text,
                  "mopac.txt already exists in user preference folder. Enter a different name.");
    }
    EXPECT_EQ(GetTemplateScriptList(), std::vector<std::string>{"mopac.txt"});
    const RJobAliases aliases{"mopac", 4, 1, "alice", "mop_tmp.dat", "", ""};
    // With these aliases, %ZV_NUM_PROC% becomes 4, %ZV_INPUT% becomes mop_tmp.dat and %ZV_PREFIX%
    // becomes mop_tmp, the input name without its extension.
    const std::optional<std::vector<std::string>> script =
        SetStrTemplateScriptForRun("mopac.txt", EJobType::JobTypeRun, aliases, "11.2.1");
    ASSERT_TRUE(script);
    std::vector<std::string> expected{"#!/bin/bash", "#PBS -l nodes=1:ppn=4"};
    const std::vector<std::string> header = GetRemoteScriptHeader(EJobType::JobTypeRun);
    // Lines before #ZV_SCRIPT_HEADER are kept with aliases replaced; the user's header lines,
    // version line included, give way to the program's own header minus its first line, and the
    // body follows with aliases replaced.
    expected.insert(expected.end(), header.begin() + 1, header.end());
    expected.insert(expected.end(), {"#ZV_SCRIPT_BODY", "mopac mop_tmp.dat > mop_tmp.log"});
    EXPECT_EQ(*script, expected);

    ScopedRecording recording;
    EXPECT_FALSE(SetStrTemplateScriptForRun("none.txt", EJobType::JobTypeRun, aliases, ""));
    EXPECT_EQ(recording.messages.at(0).text, "ERROR: Template script (none.txt) was not found");
}

TEST(TemplateScript, EditingUsesTheUsersCopy)
{
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "UserPref");
    ScopedEnv home("ZELVANE_HOME", dir.Path().c_str());
    ASSERT_TRUE(SaveRemoteScriptTemplate("mine.txt", {"#ZV_SCRIPT_HEADER", "#ZV_SCRIPT_BODY"}));
    // Editing opens the copy saved in the user preference folder; an unknown name gives an empty
    // path and an error message.
    EXPECT_EQ(GetTemplateScriptForEditing("mine.txt"), GetPathTemplateScript("mine.txt"));
    ScopedRecording recording;
    EXPECT_EQ(GetTemplateScriptForEditing("none.txt"), "");
    EXPECT_EQ(recording.messages.at(0).text, "ERROR: Template script (none.txt) was not found");
}
