/*
 * Checks how settings move between a settings file, the TIniFile text model and the TSettings
 * value structure. TSettings::FromIni reads values out of a parsed TIniFile, and ToIni writes them
 * back into that same object, so comments, unknown keys and the layout of the parsed text survive.
 * TSettingsFile wraps this with Load and Save on one path inside a fresh temporary folder for each
 * test. The cases cover byte-exact rewrites, defaults for missing or broken files, old key
 * spellings, exact round trips, shrinking numbered lists and view presets.
 */
#include "jobs/Settings.h"
#include "support/TempDir.h"
#include "support/TextLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// Counts every entry directly inside folder, files and subfolders alike, without recursing; a test
// uses it to prove that loading writes no second file beside the settings file.
size_t FilesIn(const std::filesystem::path& folder)
{
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// Each test gets its own TempDir, so the settings file at path does not exist until a test writes
// it.
class SettingsTest : public ::testing::Test {
protected:
    // A complete settings file as the program writes it, grown from a hand-edited
    // one: CRLF, comments, keys and sections of other versions, values in
    // unusual but valid spellings.
    static std::string CompleteFile()
    {
        // ToIni is applied to the same TIniFile that parsed this text, so the comment, the foreign
        // Plugin section, Legacy Option and the spaced Bond Factor line stay where they are, while
        // every setting the text lacks is added with its default; Save should reproduce the result
        // unchanged.
        TIniFile ini = TIniFile::Parse("; Zelvane settings\r\n"
                                       "[File]\r\n"
                                       "Save As XYZ=true\r\n"
                                       "Legacy Option=keep me\r\n"
                                       "\r\n"
                                       "[Plugin]\r\n"
                                       "Colour=red\r\n"
                                       "\r\n"
                                       "[Edit]\r\n"
                                       "Bond Factor = 1.150\r\n"
                                       "Bond Exception 0=Na-Cl\r\n");
        TSettings::FromIni(ini).ToIni(ini);
        return ini.ToText();
    }

    TempDir dir;
    // path is built from dir in its initializer, so dir must stay declared first, because members
    // are initialised in declaration order.
    const std::string path = dir.File(TSettingsFile::kFileName);
};

TEST_F(SettingsTest, SavingUnchangedSettingsKeepsEveryByte)
{
    const std::string text = CompleteFile();
    // find returning 0 proves the text still starts with the comment and the original first
    // section, so the added keys did not go in front of them.
    EXPECT_EQ(text.find("; Zelvane settings\r\n[File]\r\nSave As XYZ=true\r\n"), 0u);
    EXPECT_NE(text.find("[Plugin]\r\nColour=red\r\n"), std::string::npos);
    // The blanks around = and the trailing zero survive, so a value that is read and written
    // unchanged keeps its spelling.
    EXPECT_NE(text.find("Bond Factor = 1.150\r\n"), std::string::npos);
    // Each line still ends in CR, the added ones too, so new lines follow the file's CRLF endings.
    for (const std::string& line : Lines(text)) EXPECT_TRUE(line.ends_with('\r')) << line;

    WriteText(path, text);
    TSettingsFile file;
    ASSERT_TRUE(file.Load(path));
    ASSERT_TRUE(file.Save());
    // Load followed by Save with no change must give back the very same bytes.
    EXPECT_EQ(ReadText(path), text);
}

TEST_F(SettingsTest, ChangingOneValueRewritesOnlyItsLine)
{
    const std::string text = CompleteFile();
    WriteText(path, text);
    TSettingsFile file;
    ASSERT_TRUE(file.Load(path));
    // CompleteFile already wrote Max Number of Jobs with its default, so this change edits a line
    // rather than adding one; the equal line counts below rely on that.
    file.Values().m_calculation.m_maxNumberOfJobs = 4;
    ASSERT_TRUE(file.Save());

    const std::vector<std::string> before = Lines(text);
    const std::vector<std::string> after = Lines(ReadText(path));
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        // Only the changed key's line differs, and it keeps its CR; every other line, comments and
        // foreign keys included, must match position by position.
        if (before[i].starts_with("Max Number of Jobs=")) EXPECT_EQ(after[i], "Max Number of Jobs=4\r");
        else EXPECT_EQ(after[i], before[i]);
    }
    EXPECT_EQ(TSettings::FromIni(TIniFile::Parse(ReadText(path))).m_calculation.m_maxNumberOfJobs, 4);
}

TEST_F(SettingsTest, MissingFileGivesDefaultsAndIsNotCreated)
{
    TSettingsFile file;
    // Load reports false for a missing file but still leaves default values, and it must not
    // create the file.
    EXPECT_FALSE(file.Load(path));
    EXPECT_EQ(file.Values(), TSettings());
    EXPECT_FALSE(std::filesystem::exists(path));

    // Save then writes every setting, defaults included: the default interpreter path and each
    // hide-message flag appear as explicit keys, an unset flag as 0.
    ASSERT_TRUE(file.Save());
    const TIniFile saved = TIniFile::Parse(ReadText(path));
    EXPECT_EQ(TSettings::FromIni(saved), TSettings());
    EXPECT_EQ(saved.ReadString("Program Path", "Python", ""), "/usr/bin/python3");
    EXPECT_EQ(saved.ReadString("Environment", "FlagHideMsg 18", ""), "0");
}

TEST_F(SettingsTest, CorruptFileGivesDefaultsAndStaysUntilSaved)
{
    const char binary[] = "\x7f" "ELF\x02\x01\x01\x00[File]\nVersion=evil\n\xff\xfe";
    const std::string garbage(binary, sizeof binary - 1);
    const std::string malformed = "[File]\nProj Loc=three\nVersion=2.0\n"
                                  "[Edit]\nBond Factor=1.2.3\nMark Pasted Atom=maybe\n"
                                  "[Environment]\nTimeout=99999999999\n";
    // Both texts go through the same steps; the first holds a NUL byte and bytes that are not
    // text, the second holds well-formed lines whose values do not parse for their keys.
    for (const std::string& text : {garbage, malformed}) {
        WriteText(path, text);
        TSettingsFile file;
        // The result of Load is ignored here; what matters is which values survive and that the
        // file is left as it is.
        file.Load(path);
        TSettings expected;
        // Version is a free string, so 2.0 is kept; every other malformed value falls back to its
        // default, and nothing is taken from the binary text.
        if (text == malformed) expected.m_file.m_version = "2.0";
        EXPECT_EQ(file.Values(), expected);
        EXPECT_EQ(ReadText(path), text) << "loading leaves the file alone";
        // One entry in the folder means loading made no copy or backup of the broken file.
        EXPECT_EQ(FilesIn(dir.Path()), 1u);

        // Save replaces the broken content: neither the rejected values nor any NUL byte may reach
        // the new file, and the new file must read back to the same values.
        ASSERT_TRUE(file.Save());
        const std::string saved = ReadText(path);
        EXPECT_EQ(saved.find("evil"), std::string::npos);
        EXPECT_EQ(saved.find('\0'), std::string::npos);
        for (const char* bad : {"three", "1.2.3", "maybe", "99999999999"})
            EXPECT_EQ(saved.find(bad), std::string::npos) << bad;
        EXPECT_EQ(TSettings::FromIni(TIniFile::Parse(saved)), expected);
    }
}

TEST_F(SettingsTest, KeysAreReadAsWrittenByHandOrByOlderVersions)
{
    // Section names in another case, blanks around =, a 1d-5 exponent spelling and numbered
    // hide-message keys are all accepted when reading.
    const TIniFile ini = TIniFile::Parse("[calculation]\n"
                                         "LAMMPS MPI Opt=-np %ZV_NUM_PROC% -x OMP_NUM_THREADS=1\n"
                                         "gromacs num thread-mpi = 6\n"
                                         "Spglib Tol=1d-5\n"
                                         "[FILE]\n"
                                         "1-2 Bond For Mol Save=1\n"
                                         "[Environment]\n"
                                         "FlagHideMsg 18=1\n"
                                         "FlagHideMsg 3=1\n"
                                         "[Program Path]\n"
                                         "Mopac1=%ZELVANEDIR%\\bin\\MOPAC2016.exe\n"
                                         "Mopac2=%ZELVANEDIR%\\bin;%ZELVANEDIR%\\bin\n"
                                         "Gaussian=%ZELVANEDIR%\\bin\\g16\n"
                                         "Quantum ESPRESSO=/opt/qe/bin/pw.x\n");
    const TSettings s = TSettings::FromIni(ini);
    EXPECT_EQ(s.m_calculation.m_lammpsMpiOpt, "-np %ZV_NUM_PROC% -x OMP_NUM_THREADS=1");
    EXPECT_EQ(s.m_calculation.m_gromacsNumThreadMpi, 6);
    EXPECT_DOUBLE_EQ(s.m_calculation.m_spglibTol, 1e-5);
    EXPECT_TRUE(s.m_file.m_oneTwoBondForMolSave);
    // Each FlagHideMsg N key sets element N of the flag array; here 3 and 18 are set and all
    // others stay false.
    std::array<bool, REnvironmentSettings::kHideMessageFlagCount> hidden{};
    hidden[3] = hidden[18] = true;
    EXPECT_EQ(s.m_environment.m_hideMessage, hidden);
    EXPECT_EQ(s.m_programPath.m_quantumEspresso, "/opt/qe/bin/pw.x");

    // MOPAC moved from the install folder's bin to %BINDIR%; other programs did not.
    EXPECT_EQ(s.m_programPath.m_mopac1, "%BINDIR%\\MOPAC2016.exe");
    // Every occurrence of the old folder is replaced, not only the first, so both halves of the
    // semicolon list change.
    EXPECT_EQ(s.m_programPath.m_mopac2, "%BINDIR%;%BINDIR%");
    EXPECT_EQ(s.m_programPath.m_gaussian, "%ZELVANEDIR%\\bin\\g16");
}

TEST_F(SettingsTest, StoredValuesReadBackTheSame)
{
    TSettings s;
    s.m_file.m_saveAsXyz = false;
    // A value containing = must read back whole, so only the first = on a line separates key from
    // value.
    s.m_file.m_version = "a=b";
    // 0.1 + 0.2 is 0.30000000000000004 as a double, so reading back an exactly equal value needs
    // all seventeen significant digits to be written.
    s.m_edit.m_bondFactor = 0.1 + 0.2;
    s.m_edit.m_bondExceptions = {"Na-Cl", "K-Br"};
    // A negative number, a tiny exponent such as 1e-300 and file names with blanks must round trip
    // as well.
    s.m_view.m_mainWidth = -5;
    s.m_view.m_presets = {{"Dark", {{"Name", "Dark"}, {"RGB Back", "0 0 0"}, {"Fog", "1"}}}};
    s.m_calculation.m_spglibTol = 1e-300;
    s.m_environment.m_hideMessage[0] = true;
    s.m_programPath.m_packmol = " /opt/packmol";
    s.m_fileHistory.m_usedFiles = {"/a.xyz", "/b c.pdb"};
    s.m_fileHistory.m_usedProjects = {"/p"};

    TIniFile ini;
    s.ToIni(ini);
    TSettings expected = s;
    expected.m_programPath.m_packmol = "/opt/packmol"; // blanks around values do not count
    EXPECT_EQ(TSettings::FromIni(ini), expected);
}

TEST_F(SettingsTest, ListsShrinkWhenSavedWithFewerEntries)
{
    // Bond Exception 3 is missing, so reading stops after entry 2 and the entry numbered 4 never
    // becomes part of the list.
    WriteText(path, "[Edit]\nBond Exception 0=Na-Cl\nBond Exception 1=K-Br\nBond Exception 2=Li-F\n"
                    "Bond Exception 4=after a gap\n"
                    "[File History]\nUsedFile0=/a\nUsedFile1=/b\nUsedFile2=/c\nUsedProj0=/p\n");
    TSettingsFile file;
    ASSERT_TRUE(file.Load(path));
    EXPECT_EQ(file.Values().m_edit.m_bondExceptions, (std::vector<std::string>{"Na-Cl", "K-Br", "Li-F"}));
    EXPECT_EQ(file.Values().m_fileHistory.m_usedFiles, (std::vector<std::string>{"/a", "/b", "/c"}));

    // Saving shorter lists must delete the numbered keys that were read beyond the new length, and
    // an emptied list loses all its keys.
    file.Values().m_edit.m_bondExceptions = {"K-Br"};
    file.Values().m_fileHistory.m_usedFiles = {"/c", "/a"};
    file.Values().m_fileHistory.m_usedProjects.clear();
    ASSERT_TRUE(file.Save());

    const TIniFile saved = TIniFile::Parse(ReadText(path));
    // ReadSection lists the remaining keys in order: UsedFile2 and UsedProj0 are gone, and the
    // kept entries are renumbered from 0 in their new order.
    EXPECT_EQ(saved.ReadSection("File History"), (std::vector<std::string>{"UsedFile0", "UsedFile1"}));
    EXPECT_EQ(saved.ReadString("File History", "UsedFile0", ""), "/c");
    EXPECT_FALSE(saved.ValueExists("Edit", "Bond Exception 1"));
    EXPECT_FALSE(saved.ValueExists("Edit", "Bond Exception 2"));
    EXPECT_TRUE(saved.ValueExists("Edit", "Bond Exception 4")) << "never read, so kept like any unknown key";
    EXPECT_EQ(TSettings::FromIni(saved).m_edit.m_bondExceptions, (std::vector<std::string>{"K-Br"}));
}

TEST_F(SettingsTest, ViewPresetsAreFoundByTheirNameKeys)
{
    // A preset is a group of keys sharing a prefix and is found through that prefix's Name key;
    // Default Unknown Key does not enter the preset's values, and Show Coord Name, which also ends
    // in Name, must stay an ordinary setting.
    TIniFile ini = TIniFile::Parse("[View]\n"
                                   "Show Coord Name=1\n"
                                   "Default Name=Default\n"
                                   "Default RGB Back=255 255 255\n"
                                   "Default Unknown Key=x\n"
                                   "Print Name=Print\n"
                                   "Print Space Fill=1\n"
                                   "Print Fog=0\n");
    TSettings s = TSettings::FromIni(ini);
    ASSERT_EQ(s.m_view.m_presets.size(), 2u) << "Show Coord Name is a setting, not a preset";
    EXPECT_EQ(s.m_view.m_presets[0],
              (RViewPreset{"Default", {{"Name", "Default"}, {"RGB Back", "255 255 255"}}}));
    EXPECT_EQ(s.m_view.m_presets[1].m_name, "Print");
    EXPECT_TRUE(s.m_view.m_showCoordName);

    // Removes the Print preset, drops one value of Default and adds Night without a Name entry;
    // ToIni must turn each change into added or removed keys.
    s.m_view.m_presets.erase(s.m_view.m_presets.begin() + 1);
    s.m_view.m_presets[0].m_values.erase("RGB Back");
    s.m_view.m_presets.push_back({"Night", {{"RGB Back", "0 0 0"}}});
    s.ToIni(ini);
    const std::vector<std::string> keys = ini.ReadSection("View");
    const auto has = [&](const char* key) { return std::ranges::find(keys, key) != keys.end(); };
    // A removed preset loses all of its keys and a removed value loses its key, while the unknown
    // key stays because it was never read.
    for (const char* gone : {"Print Name", "Print Space Fill", "Print Fog", "Default RGB Back"})
        EXPECT_FALSE(has(gone)) << gone;
    EXPECT_TRUE(has("Default Unknown Key"));
    EXPECT_EQ(ini.ReadString("View", "Night Name", ""), "Night") << "a new preset gets its Name key";
    // Reading back shows Night with the Name entry that ToIni added, so a stored preset's values
    // include its Name.
    EXPECT_EQ(TSettings::FromIni(ini).m_view.m_presets,
              (std::vector<RViewPreset>{{"Default", {{"Name", "Default"}}},
                                        {"Night", {{"Name", "Night"}, {"RGB Back", "0 0 0"}}}}));
}

} // namespace
