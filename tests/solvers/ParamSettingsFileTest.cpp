/*
 * Tests reading and writing TParamCommon2 settings as text lines and files. A one-line item is
 * written as "key = value" with the key padded, and a multi-line item as a key_BEGIN … key_END
 * block. A comma-option item goes on one comma-joined line, and each dictionary entry becomes a
 * key_BEGIN_DICT block, with any key prefix put on every key and marker. LoadSLChild parses such
 * lines back, with rules for blanks, unknown and ignored keys, Quantum ESPRESSO casing and an
 * older block form. Load asks before taking machine-dependent items while LoadNoAsk takes them
 * all, and failed reads or writes report an error and change nothing.
 */
#include "model/Language.h"
#include "solvers/FakeParamControl.h"
#include "solvers/ParamCommon2.h"
#include "support/RecordingInteraction.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// Gathers the recorded message texts in order.
std::vector<std::string> Texts(const RecordingInteraction& user)
{
    std::vector<std::string> texts;
    for (const RUserMessage& m : user.messages) texts.push_back(m.text);
    return texts;
}

// One item of each way of being written.
struct RichSet {
    FakeParamControl memo{EParamControlKind::Memo};
    TParamCommon2 set;

    explicit RichSet(const std::string& prefix = "")
    {
        set.SetKeyPrefix(prefix);
        set.Add("Title", "water dimer");
        set.Add("Route", "#p B3LYP");
        // These 22- and 23-letter keys show the padding. Shorter keys are padded with blanks to 22
        // characters so the "=" lines up, while these get none. The prefix goes in front of the
        // padded key, so "G_Title" keeps the same 17 blanks.
        set.Add("ABCDEFGHIJKLMNOPQRSTUV", "22");
        set.Add("ABCDEFGHIJKLMNOPQRSTUVW", "23");
        // Bound to a memo, so Geometry is written as a block.
        set.Add("Geometry", "", {}, "", kParamPortable, nullptr, &memo);
        // kHintVirtualMemo as the hint makes an unbound item multi-line as well, so Extra is
        // written as a block.
        set.Add("Extra", "", {}, std::string(kHintVirtualMemo));
        set.Add("Atoms", "", {}, std::string(kHintVirtualMemo));
        // With this option Atoms' lines are written joined by commas on one key line. Reading
        // splits at every comma, including one inside a line.
        set.SetOption("Atoms", kParamOptionCommaLines);
        set.Add("Opt", false);
    }
    void Fill()
    {
        set.SetVal("Route", "#p B3LYP/6-31G(d) opt=(tight,maxcycles=50)");
        set.SetVal("Geometry", "C 0 0 0\r\nO 0 0 1.2");
        set.SetVal("Extra", std::vector<std::string>{"a = 1", "", "b"});
        set.SetVal("Atoms", std::vector<std::string>{"H,1.0", "O"});
        set.SetVal("Opt", true);
        set.Dict()["basis"] = "C 0\r\nS 3 1.00";
    }
};

TEST(ParamSettingsFileTest, SavesEachKindOfItemAndReadsItBack)
{
    TempDir dir;
    for (const std::string prefix : {"", "G_"}) {
        RichSet saved(prefix);
        saved.Fill();
        const std::string file = dir.File("a.gauset");
        ASSERT_TRUE(saved.set.SaveChild(file));
        if (prefix.empty())
            EXPECT_EQ(ReadText(file), "Title                 = water dimer\n"
                                      "Route                 = #p B3LYP/6-31G(d) opt=(tight,maxcycles=50)\n"
                                      "ABCDEFGHIJKLMNOPQRSTUV= 22\n"
                                      "ABCDEFGHIJKLMNOPQRSTUVW= 23\n"
                                      "Geometry_BEGIN\n"
                                      "C 0 0 0\n"
                                      "O 0 0 1.2\n"
                                      "Geometry_END\n"
                                      "Extra_BEGIN\n"
                                      "a = 1\n"
                                      "\n"
                                      "b\n"
                                      "Extra_END\n"
                                      "Atoms                 = H,1.0,O\n"
                                      "Opt                   = TRUE\n"
                                      "basis_BEGIN_DICT\n"
                                      "C 0\n"
                                      "S 3 1.00\n"
                                      "basis_END_DICT\n");
        else
            for (const std::string part : {"G_Title                 = water dimer\nG_Route                 = #p",
                                           "\nG_Geometry_BEGIN\nC 0 0 0\nO 0 0 1.2\nG_Geometry_END\n",
                                           "\nG_basis_BEGIN_DICT\nC 0\nS 3 1.00\nG_basis_END_DICT\n"})
                EXPECT_NE(ReadText(file).find(part), std::string::npos) << part;

        RichSet loaded(prefix);
        ScopedRecording user;
        ASSERT_TRUE(loaded.set.LoadNoAsk(file));
        EXPECT_TRUE(user.messages.empty()) << prefix;
        EXPECT_EQ(loaded.set.GetValStr("Atoms"), "H\r\n1.0\r\nO") << "the value's own comma became a line break";
        // Brings the saved set in line with what loading gives for Atoms before comparing
        // everything else.
        saved.set.SetVal("Atoms", "H\r\n1.0\r\nO");
        EXPECT_TRUE(loaded.set.Match(saved.set)) << prefix;
        EXPECT_EQ(loaded.set.Dict(), saved.set.Dict()) << prefix;
    }
}

TEST(ParamSettingsFileTest, SaveStrHoldsTheItemsOnlyAndSaveAddsTheGivenDictionary)
{
    TempDir dir;
    RichSet rich;
    rich.Fill();
    const std::vector<std::string> lines = rich.set.SaveStr();
    // 15 lines: four one-line keys, Geometry's four block lines, Extra's five, then Atoms and Opt.
    // The dictionary is not included.
    EXPECT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines.back(), "Opt                   = TRUE");

    const std::string file = dir.File("b.gauset");
    ASSERT_TRUE(rich.set.Save(file));
    // Save without a dictionary argument writes no _DICT blocks, even though the set's own
    // dictionary holds "basis".
    EXPECT_EQ(ReadText(file).find("_DICT"), std::string::npos);
    const TParamDict other{{"z", "last"}, {"a", ""}};
    ASSERT_TRUE(rich.set.Save(file, &other));
    // The given dictionary is written after the items in key order ("a" before "z", though listed
    // second), and its empty entry becomes an empty block.
    EXPECT_TRUE(ReadText(file).ends_with("Opt                   = TRUE\na_BEGIN_DICT\na_END_DICT\n"
                                         "z_BEGIN_DICT\nlast\nz_END_DICT\n"));
}

// A title, a machine-dependent processor count, a memo and a one-line list
// (option bit 0), ready to read lines.
struct LoadTarget {
    FakeParamControl memo{EParamControlKind::Memo};
    TParamCommon2 set;

    explicit LoadTarget(ERemoteSolver solver = ERemoteSolver::SOLVER_OTHER, const std::string& prefix = "")
    {
        set.SetSolver(solver);
        set.SetKeyPrefix(prefix);
        set.Dict()["kept"] = "k";
        set.Add("Title", "t0");
        set.Add("NProc", "1", {}, "", 0);
        set.Add("Geom", "g0", {}, "", kParamPortable, nullptr, &memo);
        set.Add("List", "x", {}, std::string(kHintVirtualMemo));
        set.SetOption("List", kParamOptionCommaLines);
    }
    // The messages shown while reading.
    std::vector<std::string> Read(const std::vector<std::string>& lines)
    {
        ScopedRecording user;
        set.LoadSLChild(lines, false);
        return Texts(user);
    }
    // Reads back each key named in expected, so the result compares pairwise with expected.
    Values Get(const Values& expected) const
    {
        Values values;
        for (const auto& [key, value] : expected) values.emplace_back(key, set.GetValStr(key));
        return values;
    }
};

TEST(ParamSettingsFileTest, LoadSLReadsKeyLinesAndBlocks)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        Values values;                     // expected afterwards
        std::vector<std::string> messages; // expected
    };
    const Case cases[] = {
        {"a value holding = splits at the first", {"Title = a=b = c"}, {{"Title", "a=b = c"}}, {}},
        {"blanks and a CR around key and value", {"  Title\t=  x y \r"}, {{"Title", "x y"}}, {}},
        {"an unknown key is reported and reading goes on",
         {"Bogus = 1", "Title = t", "Bogus_BEGIN", "l", "Bogus_END", "NProc = 2"},
         {{"Title", "t"}, {"NProc", "2"}},
         {"ERROR: Invalid key (Bogus) (SetVal)", "ERROR: Invalid key (Bogus) (SetVal)"}},
        {"empty keys, text lines and blank-holding markers are skipped",
         {"= v", "# note", "Title t", "Geom data_BEGIN", "Geom"},
         {{"Title", "t0"}, {"Geom", "g0"}},
         {}},
        {"a block keeps its lines, = included",
         {"Geom_BEGIN", "x = 1", "", "y", "Geom_END"},
         {{"Geom", "x = 1\r\n\r\ny"}},
         {}},
        {"any _END line closes a block", {"Geom_BEGIN", "a", "Other_END", "b"}, {{"Geom", "a"}}, {}},
        {"a block never closed is dropped", {"Geom_BEGIN", "x"}, {{"Geom", "g0"}}, {}},
        {"\" END\" ends nothing outside Quantum ESPRESSO",
         {"Geom_BEGIN", "a", "Geom END", "Geom_END"},
         {{"Geom", "a\r\nGeom END"}},
         {}},
        {"commas become line breaks on one line of a comma item only",
         {"List = a,b,,c", "Geom = x,y"},
         {{"List", "a\r\nb\r\n\r\nc"}, {"Geom", "x,y"}},
         {}},
        {"a block of a comma item keeps its commas", {"List_BEGIN", "a,b", "List_END"}, {{"List", "a,b"}}, {}},
    };
    // Each row uses a fresh target. A value still at t0 or g0 shows that its line was skipped.
    for (const Case& c : cases) {
        LoadTarget target;
        EXPECT_EQ(target.Read(c.lines), c.messages) << c.name;
        EXPECT_EQ(target.Get(c.values), c.values) << c.name;
        // The dictionary still holds only "kept", so item lines never add dictionary entries.
        EXPECT_EQ(target.set.Dict().size(), 1u) << c.name;
    }
}

TEST(ParamSettingsFileTest, DictionaryBlocksAddAndReplaceEntries)
{
    LoadTarget target;
    target.set.Dict()["notes"] = "old";
    // Inside a dictionary block every line is content, "x_END" and "Title = in" included, until
    // the matching name_END_DICT. A block for an existing key replaces its entry, a new key is
    // added, and "kept" stays.
    EXPECT_TRUE(target.Read({"notes_BEGIN_DICT", "n1", "x_END", "Title = in", "notes_END_DICT", "more_BEGIN_DICT",
                             "more_END_DICT", "Title = out"})
                    .empty());
    const TParamDict expected{{"kept", "k"}, {"notes", "n1\r\nx_END\r\nTitle = in"}, {"more", ""}};
    EXPECT_EQ(target.set.Dict(), expected);
    EXPECT_EQ(target.set.GetValStr("Title"), "out");
}

TEST(ParamSettingsFileTest, IgnoredKeysAreSkippedInAnyCase)
{
    LoadTarget target;
    // Ignored keys are compared without regard to case and apply to item lines, blocks and
    // dictionary blocks alike.
    target.set.IgnoreKeys() = {"TITLE", "geom", "Notes"};
    EXPECT_TRUE(target.Read({"Title = x", "Geom_BEGIN", "a", "Geom_END", "NOTES_BEGIN_DICT", "n", "NOTES_END_DICT",
                             "NProc = 8"})
                    .empty());
    const Values expected{{"Title", "t0"}, {"Geom", "g0"}, {"NProc", "8"}};
    EXPECT_EQ(target.Get(expected), expected);
    EXPECT_EQ(target.set.Dict().size(), 1u);
}

TEST(ParamSettingsFileTest, TheKeyPrefixIsRequiredOnEveryKeyAndMarker)
{
    LoadTarget target(ERemoteSolver::SOLVER_OTHER, "P_");
    // With the prefix "P_", lines and markers without it are skipped: "Title = no" is dropped and
    // "Geom_BEGIN" opens nothing. Inside the P_Geom block the bare "Geom_END" is plain content.
    // "x_BEGIN_DICT" is skipped too, and the dictionary key is stored without the prefix.
    EXPECT_TRUE(target.Read({"Title = no", "P_Title = yes", "Geom_BEGIN", "P_Geom_BEGIN", "a", "Geom_END", "b",
                             "P_Geom_END", "x_BEGIN_DICT", "P_d_BEGIN_DICT", "P_d_END_DICT"})
                    .empty());
    const Values expected{{"Title", "yes"}, {"Geom", "a\r\nGeom_END\r\nb"}};
    EXPECT_EQ(target.Get(expected), expected);
    EXPECT_EQ(target.set.Dict(), (TParamDict{{"kept", "k"}, {"d", ""}}));
}

TEST(ParamSettingsFileTest, QuantumEspressoKeysInAnyCaseAndTheOldBlockForm)
{
    LoadTarget target(ERemoteSolver::SOLVER_QE);
    // Under Quantum ESPRESSO keys match in any case, and "nproc=3" needs no blanks. The older form
    // opens a multi-line item with "key =" and an empty value, then closes it with a line ending
    // in " END", such as "GEOM END" or " END". The latter also closes a _BEGIN block.
    EXPECT_TRUE(target.Read({"title = x", "geom =", "H 0 0 0", "O 0 0 1", "GEOM END", "nproc=3", "List_BEGIN", "a",
                             " END"})
                    .empty());
    const Values expected{{"TITLE", "x"}, {"GEOM", "H 0 0 0\r\nO 0 0 1"}, {"NPROC", "3"}, {"LIST", "a"}};
    EXPECT_EQ(target.Get(expected), expected);

    LoadTarget emptyValue(ERemoteSolver::SOLVER_QE);
    // Title is single-line, so "Title =" just sets an empty value and the next line is read as a
    // key line.
    EXPECT_TRUE(emptyValue.Read({"Title =", "NProc = 5"}).empty());
    const Values plain{{"TITLE", ""}, {"NPROC", "5"}};
    EXPECT_EQ(emptyValue.Get(plain), plain) << "only a multi-line item opens a block";
}

TEST(ParamSettingsFileTest, LoadAsksWhetherToTakeMachineDependentItems)
{
    TempDir dir;
    const std::string file = dir.File("c.qeset");
    // The file uses CR LF line ends, which reading strips.
    WriteText(file, "Title = new\r\nNProc = 16\r\nGeom_BEGIN\r\nH\r\nGeom_END\r\n");
    const auto fresh = [] {
        TParamCommon2 set;
        set.Add("Title", "old");
        // NProc and Geom both count as machine-dependent here, so a No answer keeps both at their
        // old values.
        set.Add("NProc", "1", {}, "", 1);
        set.Add("Geom", "", {}, std::string(kHintVirtualMemo), 0);
        return set;
    };
    struct Case {
        std::optional<EMsgResult> answer; // none: LoadNoAsk
        const char* nproc;
        const char* geom;
    };
    // The rows cover the three outcomes. No still takes Title but skips NProc and Geom. Yes takes
    // everything, and LoadNoAsk takes everything without asking.
    for (const Case& c : {Case{EMsgResult::No, "1", ""}, Case{EMsgResult::Yes, "16", "H"}, Case{{}, "16", "H"}}) {
        TParamCommon2 set = fresh();
        ScopedRecording user;
        if (c.answer) {
            user.answers = {*c.answer};
            ASSERT_TRUE(set.LoadChild(file));
            ASSERT_EQ(user.messages.size(), 1u);
            EXPECT_EQ(user.messages[0].text,
                      "Do you want to load items depending on the system and machine environment?");
            EXPECT_EQ(user.messages[0].buttons, EMsgButtons::YesNo);
        } else {
            ASSERT_TRUE(set.LoadNoAsk(file));
            EXPECT_TRUE(user.messages.empty());
        }
        EXPECT_EQ(set.GetValStr("Title"), "new");
        EXPECT_EQ(set.GetValStr("NProc"), c.nproc);
        EXPECT_EQ(set.GetValStr("Geom"), c.geom);
    }

    SetLanguage(ELanguage::Japanese);
    ScopedRecording user;
    TParamCommon2 set = fresh();
    // With Japanese selected, the question is asked in Japanese.
    set.Load(file);
    SetLanguage(ELanguage::English);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_NE(user.messages[0].text.find("読み込みますか"), std::string::npos) << user.messages[0].text;
}

TEST(ParamSettingsFileTest, FilesThatCannotBeReadOrWrittenLeaveEverythingAsItWas)
{
    TempDir dir;
    RichSet rich;
    rich.Fill();
    const std::string missing = dir.File("none.gauset");
    // A path inside folders that do not exist cannot be written.
    const std::string unwritable = dir.File("no/such/folder/a.gauset");
    ScopedRecording user;
    EXPECT_FALSE(rich.set.Load(missing));
    EXPECT_FALSE(rich.set.LoadNoAsk(missing));
    EXPECT_FALSE(rich.set.Save(unwritable));
    // Each failure reports the full path of the file.
    EXPECT_EQ(Texts(user), (std::vector<std::string>{"ERROR: Failed to read " + missing,
                                                      "ERROR: Failed to read " + missing,
                                                      "ERROR: Failed to write " + unwritable}));
    RichSet expected;
    expected.Fill();
    // After the failures the set still equals a freshly filled one.
    EXPECT_TRUE(rich.set.Match(expected.set));

    const std::string file = dir.File("d.gauset");
    WriteText(file, "old content\n");
    // Saving over an existing file replaces its content rather than appending to it.
    ASSERT_TRUE(rich.set.Save(file));
    EXPECT_TRUE(ReadText(file).starts_with("Title "));
    // Only d.gauset is in the folder, so no extra file or folder was left behind by the failed
    // save or by this one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary file left";
}

} // namespace
