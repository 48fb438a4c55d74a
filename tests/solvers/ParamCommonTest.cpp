/*
 * Tests the core of TParamCommon2 without a UI. It covers adding items and checking their keys and
 * defaults, and reading a value as a string, integer, real, index, bool or line list. It also
 * covers setting values and option bits, restoring defaults, copying and comparing sets, bulk
 * replacement and difference search, and collecting validation messages into one warning. Errors
 * go to the recorded user interaction, so tests open a ScopedRecording and compare the message
 * texts in order. SampleSet gives a fresh five-item set in which only NProc depends on the system
 * or machine.
 */
#include "model/Language.h"
#include "solvers/FakeParamControl.h"
#include "solvers/ParamCommon2.h"
#include "support/RecordingInteraction.h"

#include <gtest/gtest.h>

namespace {

// Gathers the text of each recorded message in order, so a test can compare the whole sequence at
// once.
std::vector<std::string> Texts(const RecordingInteraction& user)
{
    std::vector<std::string> texts;
    for (const RUserMessage& m : user.messages) texts.push_back(m.text);
    return texts;
}

// A few items of each kind, not bound to controls.
TParamCommon2 SampleSet()
{
    TParamCommon2 set;
    set.Add("Title", "water dimer");
    // Passing 1 as the fifth argument marks NProc as depending on the system or machine, which
    // IsDependOnSystemOrMachine and SetDefaultIndep check below.
    set.Add("NProc", "4", {}, "processors", 1);
    set.Add("Method", "B3LYP", {"HF", "B3LYP", "MP2"});
    set.Add("Opt", true);
    set.Add("Charge", "-1.5");
    return set;
}

TEST(ParamCommonTest, AddReportsEachBadKeyAndStillAddsTheItem)
{
    struct Case {
        const char* key;
        const char* defaultValue;
        std::vector<std::string> expected;
    };
    // Keys are trimmed before they are checked, so an all-blank key counts as empty. A key
    // containing "=", "_BEGIN" or "_END" is reported once per offending part: "x=_END" gives two
    // messages, while "BEGIN_X" contains none of them. A list combo's default must be empty or one
    // of its choices.
    const Case cases[] = {
        {"  Good  ", "", {}},
        {"   ", "", {"ERROR: empty key"}},
        {"a=b", "", {"ERROR: \"=\" was found in key"}},
        {"ROUTE_BEGIN", "", {"ERROR: \"_BEGIN\" was found in key"}},
        {"ROUTE_END", "", {"ERROR: \"_END\" was found in key"}},
        {"x=_END", "", {"ERROR: \"=\" was found in key", "ERROR: \"_END\" was found in key"}},
        {"BEGIN_X", "", {}},
        {"List", "MP3", {"ERROR: Invalid default value (MP3) for ComboBox (List)"}},
        {"List", "", {}},
        {"List", "MP2", {}},
    };
    for (const Case& c : cases) {
        ScopedRecording user;
        FakeParamControl combo(EParamControlKind::ListCombo);
        TParamCommon2 set;
        set.Add(c.key, c.defaultValue, {"HF", "MP2"}, "", kParamPortable, nullptr, &combo);
        EXPECT_EQ(Texts(user), c.expected) << c.key;
        // Every row still leaves exactly one item, so a bad key or default is reported but not
        // rejected.
        EXPECT_EQ(set.GetNumItems(), 1) << c.key;
    }

    ScopedRecording user;
    FakeParamControl editable(EParamControlKind::EditableCombo);
    TParamCommon2 set;
    // An editable combo, and an item with choices but no control, both accept a default outside
    // their choices.
    set.Add("Basis", "cc-pVQZ", {"STO-3G"}, "", kParamPortable, nullptr, &editable);
    set.Add("Loose", "MP3", {"HF"});
    set.Add("  Padded\t", "");
    EXPECT_TRUE(user.messages.empty()) << "only a list combo limits its default";
    EXPECT_EQ(set.KeyToIdx("Padded"), 2) << "keys are trimmed";
}

TEST(ParamCommonTest, GettersReadTheValueInEachForm)
{
    TParamCommon2 set = SampleSet();
    set.Add("Lines", "a\r\nb,c\nd");
    // The most recently added item (Lines) gets a different real key; GetRealKey returns it, while
    // items without one return their own key.
    set.SetRealKeyOfPreviouslyAddedItem("GEOM");
    ScopedRecording user;
    EXPECT_EQ(set.GetValStr("Title"), "water dimer");
    EXPECT_EQ(set.GetValInt("NProc", 1), 4);
    EXPECT_EQ(set.GetValFlt("Charge", 0.0), -1.5);
    EXPECT_EQ(set.GetValIndex("Method"), 1);
    EXPECT_TRUE(set.GetValBool("Opt"));
    EXPECT_EQ(set.GetValStr("Opt"), "TRUE");
    // GetValSL splits at line breaks, both CR LF and a lone LF, but not at commas. GetValStrCSV
    // joins those lines with commas, so the value's own comma is no longer told apart in
    // "a,b,c,d".
    EXPECT_EQ(set.GetValSL("Lines"), (std::vector<std::string>{"a", "b,c", "d"}));
    EXPECT_EQ(set.GetValStrCSV("Lines"), "a,b,c,d");
    EXPECT_EQ(set.GetRealKey("Lines"), "GEOM");
    EXPECT_EQ(set.GetRealKey("Title"), "Title");
    EXPECT_TRUE(set.IsDependOnSystemOrMachine("NProc"));
    EXPECT_FALSE(set.IsDependOnSystemOrMachine("Title"));
    EXPECT_TRUE(set.HasKey("Method"));
    EXPECT_FALSE(set.HasKey("method")) << "keys are case-sensitive outside Quantum ESPRESSO";
    // The five sample items plus Lines.
    EXPECT_EQ(set.GetNumItems(), 6);
    EXPECT_TRUE(user.messages.empty());

    set.SetVal("Method", "CCSD");
    // GetValIndex gives -1 once the value is not among the choices; the default is untouched.
    EXPECT_EQ(set.GetValIndex("Method"), -1);
    EXPECT_EQ(set.GetDefaultValStr("Method"), "B3LYP");

    struct NumberCase {
        const char* text;
        int integer;
        double real;
    };
    // Each row gives a text, the expected GetValInt result with fallback 7 and the expected
    // GetValFlt result with fallback 0.5. Blanks around digits are accepted, and "2.5" is no
    // integer. The exponent form "1d-2" reads as 0.01, while a decimal comma is rejected.
    // 99999999999 does not fit an int, so the integer falls back to 7 while the real keeps the
    // number.
    const NumberCase numbers[] = {
        {"", 7, 0.5}, {"12", 12, 12.0}, {" -3 ", -3, -3.0}, {"2.5", 7, 2.5},
        {"1d-2", 7, 0.01}, {"2,5", 7, 0.5}, {"abc", 7, 0.5}, {"99999999999", 7, 99999999999.0},
    };
    for (const NumberCase& n : numbers) {
        set.SetVal("Title", n.text);
        EXPECT_EQ(set.GetValInt("Title", 7), n.integer) << n.text;
        EXPECT_EQ(set.GetValFlt("Title", 0.5), n.real) << n.text;
    }
    // Unreadable numbers silently give the fallback, unlike unknown keys.
    EXPECT_TRUE(user.messages.empty());
}

TEST(ParamCommonTest, UnknownKeysAreReportedWithTheOperationAndGiveNeutralResults)
{
    TParamCommon2 set = SampleSet();
    ScopedRecording user;
    EXPECT_EQ(set.GetValStr("Nope"), "");
    EXPECT_FALSE(set.GetValBool("Nope"));
    EXPECT_EQ(set.GetValIndex("Nope"), -1);
    // An unknown key makes GetValInt return -1, not the fallback 5.
    EXPECT_EQ(set.GetValInt("Nope", 5), -1);
    EXPECT_FALSE(set.IsDependOnSystemOrMachine("Nope"));
    EXPECT_FALSE(set.SetVal("Nope", "x"));
    set.SetOption("Nope", 0);
    EXPECT_FALSE(set.ContainsOption("Nope", 0));
    // Each message names the method that failed. The getters write the key bare, while SetVal,
    // SetOption and ContainsOption put it in parentheses.
    EXPECT_EQ(Texts(user), (std::vector<std::string>{
                               "ERROR: Invalid key Nope (GetValStr)",
                               "ERROR: Invalid key Nope (GetValBool)",
                               "ERROR: Invalid key Nope (GetValIndex)",
                               "ERROR: Invalid key Nope (GetValInt)",
                               "ERROR: Invalid key Nope (IsDependOnSystemOrMachine)",
                               "ERROR: Invalid key (Nope) (SetVal)",
                               "ERROR: Invalid key (Nope) (SetOption)",
                               "ERROR: Invalid key (Nope) (ContainsOption)",
                           }));
    EXPECT_EQ(user.messages.front().type, EMsgType::Error);
    // The failed calls on an unknown key leave the set equal to a fresh sample.
    EXPECT_TRUE(set.Match(SampleSet())) << "nothing changed";
}

TEST(ParamCommonTest, QuantumEspressoKeysAreUpperCaseAndFoundInAnyCase)
{
    TParamCommon2 set;
    set.SetSolver(ERemoteSolver::SOLVER_QE);
    // Under Quantum ESPRESSO the key is trimmed and stored upper-case, as "ECUTWFC".
    set.Add(" ecutwfc ", "30");
    ScopedRecording user;
    EXPECT_EQ(set.KeyToIdx("ECUTWFC"), 0);
    EXPECT_EQ(set.KeyToIdx("ecutwfc"), -1) << "KeyToIdx itself is exact";
    // Apart from KeyToIdx, these accessors upper-case the key before lookup, so any casing finds
    // the item.
    EXPECT_EQ(set.GetValStr("ecutwfc"), "30");
    EXPECT_TRUE(set.SetVal("EcutWfc", 40));
    EXPECT_EQ(set.GetValInt("ECUTWFC", 0), 40);
    EXPECT_TRUE(set.HasKey("ecutWFC"));
    EXPECT_TRUE(user.messages.empty());
}

TEST(ParamCommonTest, GetValIntOfAComboWithoutChoicesIsAnError)
{
    FakeParamControl combo(EParamControlKind::EditableCombo);
    TParamCommon2 set;
    set.Add("Mem", "100", {}, "", kParamPortable, nullptr, &combo);
    ScopedRecording user;
    // For an item bound to a combo, GetValInt needs choices. With none it names the item in an
    // error and returns the fallback 9.
    EXPECT_EQ(set.GetValInt("Mem", 9), 9);
    EXPECT_EQ(Texts(user), std::vector<std::string>{"ERROR: Mem has no choice"});
}

TEST(ParamCommonTest, SetValOverloadsAndOptions)
{
    // The two constructor strings replace the texts written for true and false, so Flag reads "no"
    // and later "yes".
    TParamCommon2 set("yes", "no");
    set.Add("Flag", false);
    set.Add("N", "0");
    set.Add("Text", "");
    EXPECT_EQ(set.GetValStr("Flag"), "no");
    set.SetVal("Flag", true);
    set.SetVal("N", -12);
    // A line list is stored joined by CR LF, keeping the empty middle line.
    set.SetVal("Text", std::vector<std::string>{"x", "", "y"});
    EXPECT_EQ(set.GetValStr("Flag"), "yes");
    EXPECT_TRUE(set.GetValBool("Flag"));
    EXPECT_EQ(set.GetValStr("N"), "-12");
    EXPECT_EQ(set.GetValStr("Text"), "x\r\n\r\ny");
    set.SetVal("Text", "plain");
    EXPECT_EQ(set.GetValStr("Text"), "plain");

    // Option bits 0 to 7 all start clear, and they are kept per item: bits set on Text leave N's
    // clear.
    for (int bit = 0; bit < 8; ++bit) EXPECT_FALSE(set.ContainsOption("Text", bit));
    set.SetOption("Text", 0);
    set.SetOption("Text", 7);
    EXPECT_TRUE(set.ContainsOption("Text", 0));
    EXPECT_TRUE(set.ContainsOption("Text", 7));
    EXPECT_FALSE(set.ContainsOption("Text", 3));
    EXPECT_FALSE(set.ContainsOption("N", 0));
}

TEST(ParamCommonTest, DefaultsRestoreValuesAndChoiceLists)
{
    TParamCommon2 set = SampleSet();
    const auto scramble = [&set] {
        set.SetVal("Title", "changed");
        set.SetVal("NProc", 64);
        set.SetVal("Opt", false);
    };
    scramble();
    // SetDefault restores the one named key, so NProc keeps 64.
    set.SetDefault("Title");
    EXPECT_EQ(set.GetValStr("Title"), "water dimer");
    EXPECT_EQ(set.GetValInt("NProc", 0), 64);

    scramble();
    // SetDefaultIndep restores only the items that do not depend on the system or machine.
    set.SetDefaultIndep();
    EXPECT_EQ(set.GetValStr("Title"), "water dimer");
    EXPECT_TRUE(set.GetValBool("Opt"));
    EXPECT_EQ(set.GetValInt("NProc", 0), 64) << "machine-dependent values stay";

    // SetDefaultAll restores every item, after which the set matches a fresh sample.
    set.SetDefaultAll();
    EXPECT_EQ(set.GetValInt("NProc", 0), 4);
    EXPECT_TRUE(set.Match(SampleSet()));
}

TEST(ParamCommonTest, AssignCopiesEverythingAndMatchComparesKeysAndValues)
{
    FakeParamControl edit(EParamControlKind::Edit);
    TParamCommon2 a = SampleSet();
    a.Add("Bound", "v", {}, "", kParamPortable, nullptr, &edit);
    // The dictionary is a key-to-text map kept beside the items. IgnoreKeys lists the keys that
    // loading skips.
    a.Dict()["notes"] = "one\r\ntwo";
    a.IgnoreKeys() = {"Title"};
    a.SetVal("Title", "other");

    TParamCommon2 b;
    // AssignChild copies values, defaults, the dictionary and the ignored keys. It also copies the
    // control pointers, so b finds the same edit object at index 5.
    b.AssignChild(a);
    EXPECT_TRUE(b.MatchChild(a));
    EXPECT_EQ(b.Dict(), a.Dict());
    EXPECT_EQ(b.IgnoreKeys(), a.IgnoreKeys());
    EXPECT_EQ(b.CompToIdx(&edit), 5) << "control references are shared";
    EXPECT_EQ(b.GetDefaultValStr("Title"), "water dimer");

    b.SetVal("Charge", "0");
    EXPECT_FALSE(b.Match(a));
    // Match needs the same number of items, and a has six against the sample's five.
    EXPECT_FALSE(SampleSet().Match(a)) << "different numbers of items";

    a.SetSolver(ERemoteSolver::SOLVER_GAMESS);
    a.SetFileTag("gmsset");
    a.SetKeyPrefix("P_");
    // The copy constructor also carries the solver, the file tag and the key prefix.
    const TParamCommon2 copy(a);
    EXPECT_TRUE(copy.Match(a));
    EXPECT_EQ(copy.Solver(), ERemoteSolver::SOLVER_GAMESS);
    EXPECT_EQ(copy.FileTag(), "gmsset");
    EXPECT_EQ(copy.KeyPrefix(), "P_");
}

TEST(ParamCommonTest, BulkOperationsOverAllValues)
{
    TParamCommon2 set = SampleSet();
    set.Add("Path", "%ZV_PREFIX%.chk and %ZV_PREFIX%.log");
    // ReplaceValue works on every item's value. The inserted text contains the pattern itself, and
    // the check below shows each original occurrence replaced exactly once.
    set.ReplaceValue("%ZV_PREFIX%", "job%ZV_PREFIX%");
    EXPECT_EQ(set.GetValStr("Path"), "job%ZV_PREFIX%.chk and job%ZV_PREFIX%.log") << "replacements are not rescanned";
    EXPECT_TRUE(set.FindStrAll("dimer"));
    // FindStrAll is case-sensitive and is true when any value contains the text.
    EXPECT_FALSE(set.FindStrAll("Dimer"));

    TParamCommon2 other(set);
    // "-1.50" against "-1.5" and "4.0" against "4" are equal as numbers, so only Title (an extra
    // blank) and Opt are expected to differ.
    other.SetVal("Charge", "-1.50");
    other.SetVal("NProc", "4.0");
    other.SetVal("Title", "water  dimer");
    other.SetVal("Opt", false);
    // FindParamDiff clears the list first, so "stale" disappears, then adds each differing key in
    // item order.
    std::vector<std::string> keys{"stale"};
    EXPECT_TRUE(set.FindParamDiff(other, keys));
    EXPECT_EQ(keys, (std::vector<std::string>{"Title", "Opt"})) << "numbers compare as numbers";

    ScopedRecording user;
    // SampleSet lacks Path, so the key counts differ; the comparison is refused with a message and
    // returns false.
    EXPECT_FALSE(set.FindParamDiff(SampleSet(), keys));
    EXPECT_EQ(Texts(user), std::vector<std::string>{"ERROR: Numbers of keys do not match"});
}

TEST(ParamCommonTest, ValidationCollectsMessagesAndShowsThemOnce)
{
    struct Case {
        int jobIndex;
        const char* prefix;
    };
    // The prefix names the job by its 1-based number with an English ordinal suffix: index 10
    // gives "11th" and 110 gives "111th", while 20 gives "21st" and 101 gives "102nd". Index -1
    // means no job and no prefix.
    const Case cases[] = {{-1, ""},          {0, "[1st job] "},    {1, "[2nd job] "},    {2, "[3rd job] "},
                          {3, "[4th job] "}, {10, "[11th job] "}, {11, "[12th job] "}, {12, "[13th job] "},
                          {20, "[21st job] "}, {21, "[22nd job] "}, {101, "[102nd job] "}, {110, "[111th job] "}};
    for (const Case& c : cases) {
        TParamCommon2 set;
        ScopedRecording user;
        set.Initialize_IsValid(c.jobIndex);
        // With no messages collected, Finalize_IsValid succeeds and shows nothing.
        EXPECT_TRUE(set.Finalize_IsValid());
        set.AddMsg_IsValid("Charge is odd.");
        // The two-text form takes a Japanese and an English message, and the current language
        // picks which one is stored.
        set.AddMsg_IsValid("電荷", "Charge again.");
        EXPECT_TRUE(set.HasMessages());
        // Finalize shows all collected messages once, as a single warning: the job prefix,
        // "WARNING:", then each message on its own line starting with "-".
        EXPECT_FALSE(set.Finalize_IsValid());
        ASSERT_EQ(user.messages.size(), 1u);
        EXPECT_EQ(user.messages[0].text, std::string(c.prefix) + "WARNING:\n-Charge is odd.\n-Charge again.\n");
        EXPECT_EQ(user.messages[0].type, EMsgType::Warning);
        // Initialize_IsValid clears the collected messages, so the set is ready for the next round
        // of checks.
        set.Initialize_IsValid(c.jobIndex);
        EXPECT_FALSE(set.HasMessages());
        EXPECT_EQ(set.Messages(), "");
    }

    SetLanguage(ELanguage::Japanese);
    TParamCommon2 set;
    // The language in effect when the message is added decides its text; switching back afterwards
    // does not change it.
    set.AddMsg_IsValid("電荷", "Charge");
    SetLanguage(ELanguage::English);
    EXPECT_EQ(set.Messages(), "-電荷\n");
}

TEST(ParamCommonTest, ValueChecksActOnlyOnEnabledControls)
{
    FakeParamControl edit(EParamControlKind::Edit);
    FakeParamControl combo(EParamControlKind::EditableCombo, {"1"});
    FakeParamLabel label("Processors:");
    TParamCommon2 set;
    // The label text "Processors:" names NProc in messages, while Mem, which has no label, is
    // named by its key.
    set.Add("NProc", "0", {}, "", kParamPortable, &label, &edit);
    set.Add("Mem", "-2.5", {"1"}, "", kParamPortable, nullptr, &combo);
    set.Add("Unbound", "x");

    // Each run clears the messages first and returns the text collected. NProc "0" fails only the
    // greater-than-zero check. Mem "-2.5" fails both sign checks, and CheckIntValValid on it adds
    // a bare "-Mem". Unbound has no control, so nothing is checked for it.
    const auto run = [&set] {
        set.Initialize_IsValid();
        set.CheckIntValValid("NProc");
        set.CheckIntValGreaterThanZero("NProc");
        set.CheckIntValGreaterEqualZero("NProc");
        set.CheckFltValValid("Mem");
        set.CheckFltValGreaterThanZero("Mem");
        set.CheckFltValGreaterEqualZero("Mem");
        set.CheckIntValValid("Mem");
        set.CheckFltValValid("Unbound");
        return set.Messages();
    };
    EXPECT_EQ(run(), "-Processors: must be greater than zero.\n"
                     "-Mem must be greater than zero.\n"
                     "-Mem must be greater than or equal to zero.\n"
                     "-Mem\n");
    edit.enabled = false;
    combo.enabled = false;
    // Disabled controls make every check silent.
    EXPECT_EQ(run(), "");
    edit.enabled = true;
    set.SetVal("NProc", "four");
    // "four" is no integer, so the validity check adds the bare label and both sign checks fail as
    // well.
    EXPECT_EQ(run(), "-Processors:\n-Processors: must be greater than zero.\n"
                     "-Processors: must be greater than or equal to zero.\n");
}

} // namespace
