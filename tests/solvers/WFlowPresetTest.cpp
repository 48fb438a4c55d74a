#include "solvers/MopacParam.h"
#include "solvers/WFlowPreset.h"
#include "support/RecordingInteraction.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

TCommonWFlowParam Prototype() { return TCommonWFlowParam(TMopacParam(), MopacWFlowFamily().TaskNames()); }

TWFlowPresetFile PresetsIn(const TempDir& dir)
{
    return TWFlowPresetFile(TWFlowPresetFile::PathIn(dir.Path().string(), MopacWFlowFamily()), MopacWFlowFamily(),
                            Prototype());
}

RWFlowSet Steps(const std::vector<std::string>& tasks)
{
    RWFlowSet set;
    for (const std::string& task : tasks) {
        set.m_steps.push_back(Prototype());
        set.m_steps.back().SetVal("TASK", task);
    }
    return set;
}

std::vector<std::string> Tasks(const RWFlowPreset& preset)
{
    std::vector<std::string> tasks;
    for (const TCommonWFlowParam& step : preset.m_set.m_steps) tasks.push_back(step.GetValStr("TASK"));
    return tasks;
}

} // namespace

TEST(WFlowPreset, BuiltInPresetsStandInUntilAnAddedOneIsKeptInTheFile)
{
    TempDir dir;
    TWFlowPresetFile presets = PresetsIn(dir);
    ASSERT_TRUE(presets.Load());
    EXPECT_EQ(presets.Names(), (std::vector<std::string>{"Optimize+IR", "Optimize(TS)+IR", "Optimize(TS)+IRC"}));
    const RWFlowPreset& irc = presets.Presets()[2];
    EXPECT_EQ(Tasks(irc), (std::vector<std::string>{"Optimize(TS)", "IRC(Forward)", "IRC(Reverse)"}));
    EXPECT_EQ(irc.m_set.m_steps[2].ExtendFrom(), 1);
    EXPECT_FALSE(std::filesystem::exists(presets.Path()));

    RWFlowSet mine = Steps({"Energy", "IR"});
    mine.m_steps[1].EditRawParam("AM1 FORCE\n", "PM7 FORCE\nhand-made\n");
    mine.m_scans = {{"CHARGE", {"0", "1"}, 1}};
    mine.m_scanOn = true;
    ScopedRecording recording;
    ASSERT_TRUE(presets.Add("Energy then IR", mine));
    EXPECT_EQ(recording.messages.back().text, "Successfully added preset \"Energy then IR\"");
    EXPECT_EQ(ReadText(presets.Path()).rfind("Preset File (zvpsmop)\n", 0), 0u);

    TWFlowPresetFile reread = PresetsIn(dir);
    ASSERT_TRUE(reread.Load());
    ASSERT_EQ(reread.Names().size(), 4u);
    const RWFlowPreset& back = reread.Presets()[3];
    EXPECT_EQ(back.m_name, "Energy then IR");
    EXPECT_TRUE(back.m_set.m_steps[1].IsRawModified());
    EXPECT_EQ(back.m_set.m_steps[1].GetValStr("RAWPARAM"), mine.m_steps[1].GetValStr("RAWPARAM"));
    EXPECT_EQ(back.m_set.m_steps[1].RawParamText(), "PM7 FORCE\nhand-made\n");
    ASSERT_EQ(back.m_set.m_scans.size(), 1u);
    EXPECT_EQ(back.m_set.m_scans[0].GetValues(), (std::vector<std::string>{"0", "1"}));
    EXPECT_TRUE(back.m_set.m_scanOn);
}

TEST(WFlowPreset, AddingRefusesBlankNamesAndReplacesOnlyWhenAllowed)
{
    TempDir dir;
    TWFlowPresetFile presets = PresetsIn(dir);
    ASSERT_TRUE(presets.Load());
    ScopedRecording recording;
    for (const char* blank : {"", "   "}) {
        EXPECT_FALSE(presets.Add(blank, Steps({"Energy"})));
        EXPECT_EQ(recording.messages.back().text, "Enter a name for the preset.");
    }
    EXPECT_FALSE(std::filesystem::exists(presets.Path()));

    struct Case {
        EMsgResult answer;
        bool replaced;
    };
    for (const Case& c : {Case{EMsgResult::No, false}, Case{EMsgResult::Yes, true}}) {
        recording.answers = {c.answer};
        EXPECT_EQ(presets.Add("Optimize+IR", Steps({"Energy"})), c.replaced);
        EXPECT_EQ(recording.messages.back().type == EMsgType::Information, c.replaced);
        EXPECT_EQ(presets.Names().size(), 3u);
        EXPECT_EQ(Tasks(presets.Presets()[0]),
                  (c.replaced ? std::vector<std::string>{"Energy"} : std::vector<std::string>{"Optimize", "IR"}));
    }
    EXPECT_NE(recording.messages[2].text.find("\"Optimize+IR\" already exists"), std::string::npos);
}

TEST(WFlowPreset, EditedListKeepsOrderNamesAndDeletionsOrNothing)
{
    TempDir dir;
    TWFlowPresetFile presets = PresetsIn(dir);
    ASSERT_TRUE(presets.Load());
    ScopedRecording recording;
    EXPECT_FALSE(presets.SetList({{0, "Same"}, {1, "Same"}}));
    EXPECT_FALSE(presets.SetList({{0, " "}}));
    EXPECT_EQ(presets.Names().size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(presets.Path()));

    ASSERT_TRUE(presets.SetList({{2, "IRC both ways"}, {0, "Optimize+IR"}}));
    TWFlowPresetFile reread = PresetsIn(dir);
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.Names(), (std::vector<std::string>{"IRC both ways", "Optimize+IR"}));
    EXPECT_EQ(Tasks(reread.Presets()[0]), (std::vector<std::string>{"Optimize(TS)", "IRC(Forward)", "IRC(Reverse)"}));
}

TEST(WFlowPreset, ResetAsksFirstAndBringsBackTheBuiltInOnes)
{
    TempDir dir;
    TWFlowPresetFile presets = PresetsIn(dir);
    ASSERT_TRUE(presets.Load());
    ScopedRecording recording;
    ASSERT_TRUE(presets.SetList({{1, "Only"}}));
    recording.answers = {EMsgResult::No};
    EXPECT_FALSE(presets.Reset());
    EXPECT_EQ(recording.messages.back().text,
              "Are you sure you want to reset? Note that you can not undo this operation.");
    EXPECT_EQ(presets.Names(), std::vector<std::string>{"Only"});
    recording.answers = {EMsgResult::Yes};
    EXPECT_TRUE(presets.Reset());
    TWFlowPresetFile reread = PresetsIn(dir);
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.Names().size(), 3u);
}

// A damaged file is reported and kept byte for byte until the user resets.
TEST(WFlowPreset, DamagedFileIsLeftAloneUntilReset)
{
    for (const char* text : {"Preset File (zvpsgau)\n", "Preset File (zvpsmop)\n#PRESET A\n#STEP_BEGIN\nTASK = IR\n",
                             "Preset File (zvpsmop)\nstray line\n"}) {
        TempDir dir;
        TWFlowPresetFile presets = PresetsIn(dir);
        WriteText(presets.Path(), text);
        ScopedRecording recording;
        EXPECT_FALSE(presets.Load()) << text;
        EXPECT_NE(recording.messages.back().text.find("is not a valid Preset File (zvpsmop)"), std::string::npos);
        EXPECT_TRUE(presets.Names().empty());
        EXPECT_FALSE(presets.Add("New", Steps({"Energy"})));
        EXPECT_FALSE(presets.SetList({}));
        EXPECT_EQ(ReadText(presets.Path()), text);
        recording.answers = {EMsgResult::Yes};
        EXPECT_TRUE(presets.Reset());
        EXPECT_TRUE(presets.Add("New", Steps({"Energy"})));
        EXPECT_EQ(presets.Names().size(), 4u);
    }
}
