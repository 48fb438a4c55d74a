/*
 * Tests the native XML model format (".zvm"): saving one model or a list of frames, reading the
 * frames back, counting frames, and choosing this format when a file is opened or saved.
 * EveryFieldModel sets every stored field away from its default. ZvmWith wraps hand-written Model
 * elements in the minimal envelope the reader needs. ReadOnly reads a file that must hold exactly
 * one frame. Some tests compare the exact bytes written; others feed in loose, nested,
 * out-of-range or broken XML to pin down what the reader takes, skips or rejects. Each test keeps
 * its files in a TempDir or ScopedUserHome object that lives only for that test.
 */
#include "fileio/FileIoFixtures.h"
#include "fileio/FileTypeDetect.h"
#include "fileio/ModelFile.h"
#include "fileio/OpenDialogFilters.h"
#include "fileio/OpenFile.h"
#include "fileio/SaveFile.h"
#include "fileio/ZvXml.h"
#include "model/MainModel.h"
#include "support/RecordingInteraction.h"
#include "support/SameModel.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Only the table entry and position are set, so every other field keeps its default; later checks
// can then tell which fields a reader actually filled.
RAtom AtomAt(int param, double x, double y, double z)
{
    RAtom atom;
    atom.m_iParam = param;
    atom.SetPosition({x, y, z});
    return atom;
}

// Every field the file carries set away from its default.
TMainModel EveryFieldModel()
{
    TMainModel model;
    RAtom a = AtomAt(6, 0.1, -2.5, 1e-3);
    a.m_visible = false;
    a.m_replicated = true;
    a.m_occupancy = 0.5;
    a.m_dChargeMulliken = -0.25;
    a.m_dChargeESP = 0.125;
    // One third has no short decimal form, so a round trip only matches if the written number
    // keeps the full double.
    a.m_dChargeLowdin = 1.0 / 3.0;
    a.m_dChargeNBO = -1e-5;
    a.m_dChargeUser = 0.7;
    a.m_dSpinDensity = 0.9;
    a.m_dDiffDensity = -0.01;
    a.m_oniom = "H";
    a.m_iBackBone = -3;
    a.m_iFormalCharge = 1;
    // These text fields hold a blank, angle brackets, an apostrophe and double quotes, so
    // attribute escaping is exercised on both write and read.
    a.m_lopt1 = "0";
    a.m_lopt2 = "a b";
    a.m_lopt3 = "<c>";
    a.m_name = "C1 '";
    a.m_residue = "\u00c5LA"; // UTF-8 bytes pass through unchanged
    a.m_residueSeq = 42;
    a.m_altLoc = "B";
    a.m_chain = "\"A\"";
    RAtom b = AtomAt(8, 1.2, 0, 0);
    b.m_oniom = "L";
    b.m_dChargeUser = -0.7;
    model.m_Atoms.Add(a);
    model.m_Atoms.Add(b);
    // 1e-300 and 12345.678 push the exponent far in both directions within the scientific notation
    // the writer uses.
    model.m_Atoms.Add(AtomAt(1, -1, 1e-300, 12345.678));

    // The three trailing numbers are image offsets along x, y and z; the loose-forms test below
    // maps a PBC_Y attribute to the middle one. Two of these bonds cross the cell.
    model.m_Bonds.Add(RBond::Create(0, 1, BOND_DOUBLE, 1, 0, -1));
    model.m_Bonds.Add(RBond::Create(2, 1, BOND_RED));
    model.m_Bonds.Add(RBond::Create(0, 2, BOND_UNKNOWN, 0, 2, 0));
    model.m_Bonds.Add(RBond::Create(1, 2, BOND_CONJUGATE));
    // A second bond between atoms 0 and 1, and bonds listed with the higher index first, make the
    // round trip depend on the list being kept as given.
    model.m_Bonds.Add(RBond::Create(0, 1, BOND_TRIPLE));
    model.m_Bonds.Add(RBond::Create(2, 0, BOND_SINGLE));
    model.m_Cell.m_bExist = true;
    model.m_Cell.m_vector = {RVector3{10, 0, 0}, RVector3{-1.5, 9.5, 0}, RVector3{0.25, 0.5, 11}};
    model.m_Cell.m_origin = {0.5, 0, -1};
    // Each of the three boundary kinds appears once, one per axis.
    model.m_Cell.m_boundary = {BOUNDARY_FIXED, BOUNDARY_PERIODIC, BOUNDARY_NONE};
    model.m_MDFF = {"conf.gro", "topol.top", "real", "OPLS-AA", "pot file", "full", "lj/cut"};

    model.m_sample = "Title with <tags> & \"quotes\"\r\nline two";
    model.m_bHasChargeMulliken = model.m_bHasChargeESP = model.m_bHasChargeLowdin = true;
    model.m_bHasChargeNBO = model.m_bHasChargeUser = true;
    model.m_bHasSpinDensity = model.m_bHasDiffDensity = model.m_bHasOniom = true;
    model.SetDipole({0.1, -0.2, 3.3});
    model.m_vTDM = {RVector3{1, 2, 3}, RVector3{-0.5, 0, 1e-9}};
    // The rows exercise an all-(-1) first row, a distance-only row and a full row with distance,
    // angle and dihedral.
    model.m_ZMatrix = {RZMatrixItem::Create(-1, -1, -1), RZMatrixItem::Create(1.2, 0, 0, 0, -1, -1),
                       RZMatrixItem::Create(1.0, 104.5, -179.9, 1, 0, -1)};
    model.m_ZMatrix[2].m_lopt = {"0", "R1", "1"};
    // The list holds both keyword blocks with "%ZV_COORD%" between them, as the loose-forms test
    // shows the reader rebuilding it; the empty line and the tab check that blanks survive.
    model.m_strList1 = {"# B3LYP/6-31G(d) opt", "", "  indented\tline", "%ZV_COORD%", "0 1"};
    model.m_bPDB = true;
    // The backbone indices are not in ascending order.
    model.m_iPolymerBackbone = {2, 0};
    return model;
}

std::string ZvmWith(const std::string& models)
{
    // The version number here is arbitrary. The models are pasted in verbatim, so a test can
    // supply malformed or hand-made XML.
    return "<?xml version=\"1.0\"?>\n<zvm zvver=\"9\">\n<Frames>\n" + models + "\n</Frames>\n</zvm>\n";
}

TMainModel ReadOnly(const std::string& file)
{
    // ReadOnly uses EXPECT rather than ASSERT because gtest's ASSERT macros need a void function.
    // If no frame was read, it returns a fresh model so callers never index into an empty group.
    TGroup<TMainModel> frames;
    std::string error;
    EXPECT_TRUE(ReadModelFrames(file, frames, error)) << error;
    EXPECT_EQ(frames.GetCount(), 1);
    return frames.Empty() ? TMainModel() : frames[0];
}

TEST(ModelFile, EveryFieldRoundTripsAndRewritesByteForByte)
{
    TempDir dir;
    const TMainModel model = EveryFieldModel();
    std::string error;
    ASSERT_TRUE(SaveModelFile(dir.File("a.zvm"), model, error)) << error;
    const TMainModel read = ReadOnly(dir.File("a.zvm"));
    ExpectSameModelContent(read, model);
    // Reading also records the path the model came from.
    EXPECT_EQ(read.GetFilePath(), dir.File("a.zvm"));

    // Saving what was read must give the same bytes again, so reading drops nothing the writer
    // emits.
    ASSERT_TRUE(SaveModelFile(dir.File("b.zvm"), read, error)) << error;
    EXPECT_EQ(ReadText(dir.File("b.zvm")), ReadText(dir.File("a.zvm")));
}

// One atom with nothing but defaults: only its number, table entry and
// position are written, and the whole file keeps this layout.
TEST(ModelFile, DefaultModelIsWrittenInItsExactLayout)
{
    TempDir dir;
    TMainModel model;
    model.m_Atoms.Add(AtomAt(6, 1.5, 0, -1));
    std::string error;
    ASSERT_TRUE(SaveModelFile(dir.File("c.zvm"), model, error)) << error;
    // The layout uses CRLF line ends and two-space indentation, with numbers as a 17-digit
    // mantissa and a three-digit exponent. The default title and PDB="False" are written. The
    // empty Charges and Keywords1 elements are written too, while bonds, cell and the other lists
    // are left out when empty.
    EXPECT_EQ(ReadText(dir.File("c.zvm")),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
              "<zvm zvver=\"" ZELVANE_VERSION "\">\r\n"
              "  <Frames>\r\n"
              "    <Model Sample=\"Zelvane\" PDB=\"False\">\r\n"
              "      <Atoms>\r\n"
              "        <Atom ID=\"1\" ParameterIndex=\"6\">\r\n"
              "          <Position x=\"1.50000000000000000E+000\" y=\"0.00000000000000000E+000\" "
              "z=\"-1.00000000000000000E+000\"/>\r\n"
              "        </Atom>\r\n"
              "      </Atoms>\r\n"
              "      <Charges/>\r\n"
              "      <Keywords1/>\r\n"
              "    </Model>\r\n"
              "  </Frames>\r\n"
              "</zvm>\r\n");
}

// Every field, escapes, a cell with periodic bonds and a second frame: the
// bytes of a file written before the lists were streamed ("@ZVVER@" stands
// for the version).
TEST(ModelFile, WritesTheBytesOfEarlierFiles)
{
    TempDir dir;
    TMainModel plain;
    plain.m_Atoms.Add(AtomAt(1, 0, 0, 0.74));
    std::string error;
    // The first frame is the every-field model and the second is a single hydrogen, so the file
    // holds two Model elements.
    ASSERT_TRUE(SaveModelFrames(dir.File("f.zvm"), TGroup<TMainModel>{EveryFieldModel(), plain}, error)) << error;
    std::string expected = ReadText(ZELVANE_TEST_DATA_DIR "/zvm/every_field.zvm");
    const size_t version = expected.find("@ZVVER@");
    ASSERT_NE(version, std::string::npos);
    // Seven is the length of "@ZVVER@", so exactly the placeholder is replaced by the version
    // macro.
    expected.replace(version, 7, ZELVANE_VERSION);
    EXPECT_EQ(ReadText(dir.File("f.zvm")), expected);
}

TEST(ModelFile, TitleWithBlanksTagsAndLineBreakIsEscapedAndReadBack)
{
    TempDir dir;
    TMainModel model;
    model.m_sample = "a b<c\r\nd";
    std::string error;
    ASSERT_TRUE(SaveModelFile(dir.File("t.zvm"), model, error));
    EXPECT_NE(ReadText(dir.File("t.zvm")).find("Sample=\"a&#x20;b&lt;c&#x0A;&#x0D;d\""), std::string::npos);
    EXPECT_EQ(ReadOnly(dir.File("t.zvm")).m_sample, model.m_sample);
}

TEST(ModelFile, ChargeSetsReadOnlyTheAtomsTheyName)
{
    TempDir dir;
    // Atom IDs are 1-based. With two atoms, IDs 0 and 3 fall outside and are ignored. ID 2 sets
    // atom index 1 to -0.5. The text "x" leaves atom index 0 at zero, and the Other element's 7 is
    // not taken as a charge.
    WriteText(dir.File("q.zvm"), ZvmWith(R"(<Model>
        <Atoms><Atom ID="1" ParameterIndex="1"/><Atom ID="2" ParameterIndex="1"/></Atoms>
        <Charges><User/><Mulliken><Atom ID="0">9</Atom><Atom ID="3">9</Atom><Atom ID="2">-5.0E-001</Atom>
        <Atom ID="1">x</Atom><Other ID="1">7</Other></Mulliken></Charges></Model>)"));
    const TMainModel model = ReadOnly(dir.File("q.zvm"));
    ASSERT_EQ(model.GetAtomCount(), 2);
    // The empty User element still raises its flag, while ESP, absent from the file, stays false.
    EXPECT_TRUE(model.m_bHasChargeUser);
    EXPECT_TRUE(model.m_bHasChargeMulliken);
    EXPECT_FALSE(model.m_bHasChargeESP);
    EXPECT_EQ(model.m_Atoms[0].m_dChargeMulliken, 0.0);
    EXPECT_EQ(model.m_Atoms[1].m_dChargeMulliken, -0.5);
}

TEST(ModelFile, EmptyModelReadsAsAFreshModelWithoutAtoms)
{
    TempDir dir;
    // This read succeeds with no atoms. OpenFile on the same text fails with "Coordinates not
    // found." in the last test.
    WriteText(dir.File("e.zvm"), ZvmWith("<Model/>"));
    const TMainModel model = ReadOnly(dir.File("e.zvm"));
    TMainModel fresh;
    // The reader's result for an empty Model equals a model after Init(), not a plain
    // default-constructed one.
    fresh.Init();
    ExpectSameModelContent(model, fresh);
}

// Older and hand-made files: a misspelt bond type, a bond to a missing atom,
// the keyword text split around the coordinates, a Z-matrix row past the atoms.
TEST(ModelFile, ReadsOlderAndLooseForms)
{
    TempDir dir;
    // The list holds two Atom elements, so the model gets two atoms. ID 2 fills index 1, and the
    // atom with no ID fills no slot. "2d0" reads as 2 and "bad" as 0. "Unkown" gives BOND_UNKNOWN,
    // and the bond to atom 3 is dropped. The Z-matrix row with ID 3 grows the list to three rows.
    WriteText(dir.File("o.zvm"), ZvmWith(R"(<Model Sample="old"><Atoms><Atom ID="2" ParameterIndex="8">
        <Position x="1" y="2d0" z="bad"/></Atom><Atom ParameterIndex="5"/></Atoms>
        <Bonds><Bond Atom1="1" Atom2="2" Type="Unkown"/><Bond Atom1="1" Atom2="3" Type="Single"/>
        <Bond Atom1="2" Atom2="1" Type="Triple" PBC_Y="-1"/></Bonds>
        <ZMatrix><Atom ID="3" Distance="1.5" NA="0" NB="-1" NC="-1" OptimizeFlag1="1"/></ZMatrix>
        <Keywords1>#&#x20;hf&#x0A;&#x0D;</Keywords1><Keywords2>&#x0A;&#x0D;end&#x0A;&#x0D;</Keywords2></Model>)"));
    const TMainModel model = ReadOnly(dir.File("o.zvm"));
    ASSERT_EQ(model.GetAtomCount(), 2);
    EXPECT_EQ(model.m_Atoms[0].m_iParam, 0); // no ID: left as a fresh atom
    EXPECT_EQ(model.m_Atoms[1].m_iParam, 8);
    EXPECT_EQ(model.m_Atoms[1].GetPosition(), (RVector3{1, 2, 0}));
    EXPECT_EQ(model.m_Bonds,
              (TGroup<RBond>{RBond::Create(0, 1, BOND_UNKNOWN), RBond::Create(1, 0, BOND_TRIPLE, 0, -1, 0)}));
    ASSERT_EQ(model.m_ZMatrix.GetCount(), 3);
    RZMatrixItem row = RZMatrixItem::Create(1.5, 0, 0, 0, -1, -1);
    row.m_lopt = {"1", "", ""};
    EXPECT_EQ(model.m_ZMatrix[2], row);
    // The trailing line break of Keywords1 closes its last line. The leading break in Keywords2
    // gives the empty line before "end", and its trailing break adds no further line.
    EXPECT_EQ(model.m_strList1, (std::vector<std::string>{"# hf", "%ZV_COORD%", "", "end"}));
    EXPECT_EQ(model.m_sample, "old");
}

// Every child of the first "Atoms" is an atom placed by its ID (a later one
// replaces an earlier, one out of range is dropped), read from its last
// attributes and first "Position"; bonds may come first; second lists and
// comments are passed over.
TEST(ModelFile, AtomAndBondListsAreReadInAnyOrderAndShape)
{
    TempDir dir;
    WriteText(dir.File("l.zvm"), ZvmWith(R"(<Model>
        <Bonds><Bond Type="Double" Atom2="3" Atom1="1"/><Bond Atom1="2" Atom2="5"/><Bond Atom1="1" Atom2="6"/></Bonds>
        <Atoms>
          <Atom ID="3" ParameterIndex="8"><Position z="3" x="1"/><Position x="9" y="9" z="9"/></Atom>
          <!-- <Atom ID="1" ParameterIndex="99"/> -->
          <Other ID="1" Name="a" ParameterIndex="6" Name="b"><Extra><Position x="7"/></Extra></Other>
          <Atom ID="2" ParameterIndex="1"/>
          <Atom ParameterIndex="7" Chain="Z" ID="2">text</Atom>
          <Atom ID="9" ParameterIndex="2"/>
        </Atoms>
        <Atoms><Atom ID="1" ParameterIndex="50"/></Atoms>
        <Bonds><Bond Atom1="1" Atom2="2"/></Bonds></Model>)"));
    const TMainModel model = ReadOnly(dir.File("l.zvm"));
    // Five element children (the comment not counted) give five slots. Other ID 1 fills index 0
    // with the last Name "b" and no position, because its Position is nested in Extra. The second
    // ID 2 replaces the first. ID 9 is out of range.
    ASSERT_EQ(model.GetAtomCount(), 5);
    EXPECT_EQ(model.m_Atoms[0].m_iParam, 6);
    EXPECT_EQ(model.m_Atoms[0].m_name, "b");
    EXPECT_EQ(model.m_Atoms[0].GetPosition(), (RVector3{0, 0, 0}));
    EXPECT_EQ(model.m_Atoms[1].m_iParam, 7);
    EXPECT_EQ(model.m_Atoms[1].m_chain, "Z");
    EXPECT_EQ(model.m_Atoms[2].m_iParam, 8);
    EXPECT_EQ(model.m_Atoms[2].GetPosition(), (RVector3{1, 0, 3}));
    // Indices 3 and 4 are counted as slots, but no ID in range fills them, so they stay fresh.
    for (const int fresh : {3, 4}) {
        EXPECT_EQ(model.m_Atoms[fresh].m_iParam, 0);
        EXPECT_EQ(model.m_Atoms[fresh].GetPosition(), (RVector3{0, 0, 0}));
    }
    // From the first Bonds list, "1 to 3" becomes (0, 2) and the untyped "2 to 5" becomes (1, 4,
    // BOND_UNKNOWN). "1 to 6" is out of range, and the second list is not read.
    EXPECT_EQ(model.m_Bonds, (TGroup<RBond>{RBond::Create(0, 2, BOND_DOUBLE), RBond::Create(1, 4, BOND_UNKNOWN)}));
}

// Atoms and bonds of one frame stay with that frame.
TEST(ModelFile, EachFrameKeepsItsOwnLists)
{
    TempDir dir;
    // The Other element between the two Model elements is not a frame, so its atom with
    // ParameterIndex 3 appears in neither result.
    WriteText(dir.File("m.zvm"), ZvmWith(R"(<Model><Atoms><Atom ID="1" ParameterIndex="1"/></Atoms></Model>
        <Other><Atoms><Atom ID="1" ParameterIndex="3"/></Atoms></Other>
        <Model><Atoms><Atom ID="1" ParameterIndex="8"/><Atom ID="2" ParameterIndex="1"/></Atoms>
        <Bonds><Bond Atom1="1" Atom2="2" Type="Single"/></Bonds></Model>)"));
    TGroup<TMainModel> frames;
    std::string error;
    ASSERT_TRUE(ReadModelFrames(dir.File("m.zvm"), frames, error)) << error;
    ASSERT_EQ(frames.GetCount(), 2);
    EXPECT_EQ(frames[0].GetAtomCount(), 1);
    EXPECT_EQ(frames[0].GetBondCount(), 0);
    ASSERT_EQ(frames[1].GetAtomCount(), 2);
    EXPECT_EQ(frames[1].m_Atoms[0].m_iParam, 8);
    EXPECT_EQ(frames[1].GetBondCount(), 1);
    EXPECT_EQ(CountModelFrames(dir.File("m.zvm")), 2);
}

// Counting skims the tags in blocks: a tag may straddle two blocks, and a
// comment or a deeper element named "Model" is no frame.
TEST(ModelFile, CountSkimsTagsAcrossBlocks)
{
    TempDir dir;
    // The two paddings differ by 70 characters, so the tags after each land at different offsets
    // relative to the blocks the counter reads.
    const std::string padding(1 << 20, ' ');
    WriteText(dir.File("c.zvm"),
              ZvmWith("<!-- <Model/> -->" + padding.substr(70) + R"(<Model Sample="a&gt;b"><Parts><Model/></Parts></Model>)" +
                      padding + "<Model\n/><Model><!-- </Frames> --></Model>"));
    // Three frames count. They are the Model with an escaped ">" in its title, the self-closing
    // Model split by a newline, and the Model holding a commented "</Frames>". The commented Model
    // and the one nested in Parts do not count.
    EXPECT_EQ(CountModelFrames(dir.File("c.zvm")), 3);
    TGroup<TMainModel> frames;
    std::string error;
    ASSERT_TRUE(ReadModelFrames(dir.File("c.zvm"), frames, error)) << error;
    EXPECT_EQ(frames.GetCount(), 3);
}

TEST(ModelFile, FileWithoutFramesFails)
{
    TempDir dir;
    WriteText(dir.File("n.zvm"), "<zvm zvver=\"1\"><Model/></zvm>");
    // The group starts with one frame so the test can show that a failed read leaves it untouched.
    TGroup<TMainModel> frames{TMainModel()};
    std::string error;
    EXPECT_FALSE(ReadModelFrames(dir.File("n.zvm"), frames, error));
    EXPECT_EQ(error, "ERROR: " + dir.File("n.zvm") + ": there is no \"Frames\" element.");
    EXPECT_EQ(frames.GetCount(), 1);
    EXPECT_EQ(CountModelFrames(dir.File("n.zvm")), 0);
}

TEST(ModelFileDispatch, TwoFramesOpenAsAnimationAndOneAsAModel)
{
    ScopedUserHome home;
    TMainModel first;
    first.m_Atoms.Add(AtomAt(1, 0, 0, 0));
    first.m_Atoms.Add(AtomAt(1, 0, 0, 0.74));
    TMainModel second = first;
    second.m_Atoms[1].Position().z = 0.8;
    std::string error;
    ASSERT_TRUE(SaveModelFrames(home.File("two.zvm"), TGroup<TMainModel>{first, second}, error)) << error;
    // DetermineFileType tells the animation kind from the single-model kind by this frame count:
    // two here, one for one.zvm below.
    EXPECT_EQ(CountModelFrames(home.File("two.zvm")), 2);
    EXPECT_EQ(DetermineFileType(home.File("two.zvm")), FTYPE_MODEL_ANIM);
    TMainModel model;
    TGroup<TMainModel> frames;
    ASSERT_TRUE(OpenAnimation(home.File("two.zvm"), model, frames));
    ASSERT_EQ(frames.GetCount(), 2);
    EXPECT_EQ(frames[1].m_Atoms[1].GetPosition().z, 0.8);
    // OpenAnimation puts every frame in the group and also loads the first frame (z = 0.74) into
    // the model.
    EXPECT_EQ(model.m_Atoms[1].GetPosition().z, 0.74);
    TMainModel opened;
    // Plain OpenFile on a two-frame file opens the first frame.
    ASSERT_TRUE(OpenFile(home.File("two.zvm"), opened));
    EXPECT_EQ(opened.m_Atoms[1].GetPosition().z, 0.74);

    ASSERT_TRUE(SaveModelFile(home.File("one.zvm"), second, error));
    EXPECT_EQ(DetermineFileType(home.File("one.zvm")), FTYPE_MODEL);
    ASSERT_TRUE(OpenFile(home.File("one.zvm"), opened));
    EXPECT_EQ(opened.m_Atoms[1].GetPosition().z, 0.8);
    EXPECT_EQ(opened.GetFilePath(), home.File("one.zvm"));
    // A freshly opened file records its path and starts unmodified.
    EXPECT_FALSE(opened.IsModified());
}

// The ".zvm" extension, as "-o zvm" gives it, saves through the native writer.
TEST(ModelFileDispatch, ExtensionSavesThroughTheNativeWriter)
{
    ScopedUserHome home;
    const TSaveOpenDialogHelper kinds = MakeOpenDialogHelper(AllSolverFamilies());
    // Looking up the filter by the extension "zvm" with an empty second argument yields the native
    // model type.
    const EFtype type = kinds.GetFileType(kinds.GetFilterIdxFromExt("zvm", ""));
    ASSERT_EQ(type, FTYPE_MODEL);
    const TMainModel model = EveryFieldModel();
    ASSERT_TRUE(SaveFile(home.File("saved.zvm"), type, model));
    TMainModel read;
    ASSERT_TRUE(OpenFile(home.File("saved.zvm"), read));
    ExpectSameModelContent(read, model);
}

TEST(ModelFileDispatch, FailedOpenKeepsTheCurrentModelAndSaysWhy)
{
    ScopedUserHome home;
    TMainModel good;
    good.m_Atoms.Add(AtomAt(1, 0, 0, 0));
    std::string error;
    ASSERT_TRUE(SaveModelFile(home.File("good.zvm"), good, error));
    // Each failing input has the end of its shown message: a Model never closed, a file ending
    // inside the document, no Frames element, and a frame with no atoms.
    const std::pair<std::string, std::string> cases[] = {
        {"<zvm><Frames><Model></Frames></zvm>", "Invalid XML Format."},
        {"<zvm><Frames>", "XML does not end with end element tag."},
        {"<zvm/>", "there is no \"Frames\" element."},
        {ZvmWith("<Model/>"), "Coordinates not found."},
    };
    for (const auto& [text, message] : cases) {
        const std::string file = home.Write("bad.zvm", text);
        TMainModel model;
        // Reopening the good file on each pass resets the model to one atom and the good path, so
        // the checks below show that the failed open changed neither.
        ASSERT_TRUE(OpenFile(home.File("good.zvm"), model));
        // The recording is created after the good open, so only messages from the failing open are
        // collected.
        ScopedRecording rec;
        EXPECT_FALSE(OpenFile(file, model)) << text;
        EXPECT_EQ(model.GetAtomCount(), 1);
        EXPECT_EQ(model.GetFilePath(), home.File("good.zvm"));
        ASSERT_EQ(rec.messages.size(), 1u) << text;
        const std::string& shown = rec.messages[0].text;
        EXPECT_TRUE(shown.ends_with(message)) << shown;
    }
}

} // namespace
