#include "model/MainModel.h"
#include "solvers/MopacFile.h"
#include "solvers/MopacParam.h"
#include "support/RecordingInteraction.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(MopacParam, DefaultTextAndItsRoundTrip)
{
    const std::vector<std::string> expected{"AM1 EF PRECISE GNORM=0.05 NOINTER GRAPHF VECTORS MMOK", "Zelvane", "",
                                            "%ZV_ZMAT%"};
    EXPECT_EQ(GetMopacKeywordDefault(), expected);
    TMopacParam param;
    param.SetVal("HAMILTO", std::string("PM7"));
    param.SetFromKeyword(expected);
    EXPECT_EQ(param.GetKeyword(), expected);
    EXPECT_EQ(param.GetValStr("OTHERS"), "");
}

TEST(MopacParam, KeywordOrderAndUnknownWordsKept)
{
    TMopacParam param;
    param.SetFromKeyword({"pm7 FORCE CHARGE=-1 DOUBLET OPEN(2,2) T=7200 LARGE=5 UHF GEO-OK STEP1=5 MYWORD=3 &",
                          "POINT1=10 XYZ", "my title", "second", "%ZV_XYZ%"});
    EXPECT_EQ(param.GetValStr("HAMILTO"), "PM7");
    EXPECT_EQ(param.GetValStr("OPEN1"), "2");
    EXPECT_EQ(param.GetValStr("TIME"), "7200");
    EXPECT_EQ(param.GetValStr("OTHERS"), "MYWORD=3");
    EXPECT_EQ(param.GetValStr("FORMAT"), "%ZV_XYZ%");
    const std::vector<std::string> lines = param.GetKeyword();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0] + " " + lines[1], "PM7 FORCE OPEN(2,2) LARGE=5 UHF XYZ GEO-OK STEP1=5 POINT1=10 &"
                                         " DOUBLET CHARGE=-1 T=7200 MYWORD=3");
    EXPECT_EQ(lines[2], "my title");
    EXPECT_EQ(lines[3], "second");
}

TEST(MopacParam, LongLinesContinueWithAmpersandWithoutSplittingWords)
{
    TMopacParam param;
    for (const char* key : {"AUX", "ALLVECS", "BONDS", "MOZYME", "ENPART", "ESP", "GEOOK", "POLAR", "SYMMETRY", "UHF"})
        param.SetVal(key, true);
    param.SetVal("OTHERS", std::string("A_VERY_LONG_FREE_KEYWORD_THAT_TAKES_MANY_COLUMNS=1234567890"));
    const std::vector<std::string> lines = param.GetKeywordLines();
    ASSERT_GE(lines.size(), 3u);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size();
        EXPECT_EQ(lines[i].ends_with(" &"), !last) << lines[i];
        const std::string body = last ? lines[i] : lines[i].substr(0, lines[i].size() - 2);
        EXPECT_LE(body.size(), 60u) << body;
        joined += (joined.empty() ? "" : " ") + body;
    }
    EXPECT_NE(joined.find(" A_VERY_LONG_FREE_KEYWORD_THAT_TAKES_MANY_COLUMNS=1234567890"), std::string::npos);
    TMopacParam back;
    std::vector<std::string> text = lines;
    text.insert(text.end(), {"t", "", "%ZV_ZMAT%"});
    back.SetFromKeyword(text);
    EXPECT_EQ(back.GetKeywordLines(), lines);
}

TEST(MopacParam, IrcChoiceWrittenUnchangedAndValidation)
{
    TMopacParam param;
    param.SetVal("METHOD", std::string("IRC=-1*"));
    EXPECT_EQ(param.GetKeywordLines().front().substr(0, 12), "AM1 IRC=-1* ");
    EXPECT_TRUE(param.IsValid());
    param.SetVal("CHARGE", std::string("one"));
    ScopedRecording recording;
    EXPECT_FALSE(param.IsValid());
    EXPECT_FALSE(recording.messages.empty());
}

TEST(MopacParam, UserDefaultFileWins)
{
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "UserPref");
    ScopedEnv home("ZELVANE_HOME", dir.Path().c_str());
    EXPECT_EQ(GetMopacInitialKeyword(), GetMopacKeywordDefault());
    WriteText(dir.File("UserPref/mopac_default.zvx"), "PM7 1SCF\nmine\n\n%ZV_XYZ%\n");
    EXPECT_EQ(GetMopacInitialKeyword(), (std::vector<std::string>{"PM7 1SCF", "mine", "", "%ZV_XYZ%"}));
}

namespace {

TMainModel Water(const std::vector<std::string>& keywords)
{
    TMainModel model;
    model.m_Atoms.Add(RAtom::Create("O", 0, 0, 0));
    model.m_Atoms.Add(RAtom::Create("H", 0.96, 0, 0));
    model.m_Atoms.Add(RAtom::Create("H", -0.24, 0.93, 0));
    model.m_strList1 = keywords;
    return model;
}

} // namespace

TEST(SaveMopac, CartesianLinesWithFlagsAndTextAfterThePlaceholder)
{
    TMainModel model = Water({"PM7 EF", "title", "", "%ZV_XYZ%", "after"});
    model.m_Atoms[1].m_lopt2 = "0";
    model.m_Atoms[2].m_lopt3 = "label"; // a constraint of ours: fixed
    const std::optional<std::string> text = MopacInputText(model);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "PM7 EF\ntitle\n\n"
                     "O         0.000000 1       0.000000 1       0.000000 1\n"
                     "H         0.960000 1       0.000000 0       0.000000 1\n"
                     "H        -0.240000 1       0.930000 1       0.000000 0\n"
                     "\nafter\n\n");
}

TEST(SaveMopac, ZMatrixLinesAndTheirReferences)
{
    TMainModel model = Water({"PM7 EF", "title", "", "%ZV_ZMAT%"});
    model.XYZToZMatrixAll(false);
    model.m_ZMatrix[2].m_lopt[1] = "0";
    const std::optional<std::string> text = MopacInputText(model);
    ASSERT_TRUE(text);
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> out;
        size_t start = 0;
        for (size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1)
            out.push_back(text->substr(start, end - start));
        return out;
    }();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[3], "O             0 0           0 0           0 0    0    0    0");
    EXPECT_EQ(lines[4], "H          0.96 1           0 0           0 0    1    0    0");
    EXPECT_EQ(lines[5].substr(0, 4), "H   ");
    EXPECT_NE(lines[5].find(" 0    1    2    0"), std::string::npos) << lines[5];
    EXPECT_EQ(lines[6], "");
}

TEST(SaveMopac, RefusesForeignKeywordsAndMissingZMatrix)
{
    struct Case {
        std::vector<std::string> keywords;
        const char* message;
    };
    const Case cases[] = {
        {{"#P B3LYP/6-31G", "", "t", "", "0 1", "%ZV_COORD%"}, "MOPAC keyword is not found. Configure MOPAC in advance."},
        {{}, "MOPAC keyword is not found. Configure MOPAC in advance."},
        {{"PM7", "t", "", "%ZV_ZMAT%"}, "ERROR: Z-Matrix is required to save MOPAC file as Z-Matrix format."},
    };
    for (const Case& c : cases) {
        TempDir dir;
        ScopedRecording recording;
        EXPECT_FALSE(SaveMopac(dir.File("x.dat"), Water(c.keywords)));
        ASSERT_EQ(recording.messages.size(), 1u);
        EXPECT_EQ(recording.messages[0].text, c.message);
        EXPECT_FALSE(std::filesystem::exists(dir.File("x.dat")));
    }
}
