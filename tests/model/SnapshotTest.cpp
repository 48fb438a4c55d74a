#include "model/MainModel.h"
#include "support/RecordingInteraction.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

// Builds expected bytes independently of the encoder.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& i32(int32_t v)
    {
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * k)) & 0xff));
        return *this;
    }
    Bytes& f64(double d)
    {
        uint64_t u;
        std::memcpy(&u, &d, 8);
        for (int k = 0; k < 8; ++k) b.push_back(static_cast<uint8_t>((u >> (8 * k)) & 0xff));
        return *this;
    }
    Bytes& u8(uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    Bytes& str(std::u16string s)
    {
        i32(static_cast<int32_t>(s.size()));
        for (const char16_t c : s) u8(static_cast<uint8_t>(c & 0xff)).u8(static_cast<uint8_t>(c >> 8));
        return *this;
    }
};

TMainModel TinyModel()
{
    TMainModel model;
    RAtom atom = RAtom::Create(8, 1.0, -2.5, 0.125);
    atom.m_name = "O\u00c5"; // non-ASCII survives as one UTF-16 unit
    atom.m_residueSeq = 3;
    model.m_Atoms.Add(atom);
    model.m_Atoms.Add(RAtom::Create(1, 0.0, 0.0, 0.0));
    model.m_Bonds.Add(RBond::Create(0, 1, BOND_DOUBLE, -1, 0, 2));
    model.SetSelectedAtom(1);
    model.m_sample = "t";
    model.m_bHasDipole = true;
    model.m_vDipole = {0.5, 0, 0};
    model.m_iPolymerBackbone.Add(1);
    return model;
}

void AppendDefaultAtom(Bytes& e, int32_t param, RVector3 p, std::u16string name, int32_t residueSeq)
{
    e.i32(param).f64(p.x).f64(p.y).f64(p.z).u8(1).u8(0).f64(1.0);
    for (int k = 0; k < 7; ++k) e.f64(0.0);
    e.str(u"").u8(0).u8(0).str(name).str(u"").i32(residueSeq).str(u"").str(u"").str(u"1").str(u"1").str(u"1");
}

TEST(Snapshot, EncodesKnownBytes)
{
    Bytes e;
    e.i32(2);
    AppendDefaultAtom(e, 8, {1.0, -2.5, 0.125}, u"O\u00c5", 3);
    AppendDefaultAtom(e, 1, {0, 0, 0}, u"", 1);
    e.i32(1).i32(0).i32(1).u8(2).u8(0).u8(0).u8(0).i32(-1).i32(0).i32(2);
    e.u8(0); // no cell
    for (const RVector3 v : {RVector3{1, 0, 0}, RVector3{0, 1, 0}, RVector3{0, 0, 1}, RVector3{0, 0, 0}})
        e.f64(v.x).f64(v.y).f64(v.z);
    e.u8(0).u8(0).u8(0);
    for (int k = 0; k < 7; ++k) e.i32(0); // seven empty MD references: four zero bytes each
    e.i32(1).i32(-1).i32(-1).i32(-1);
    e.u8(0); // unmodified
    e.str(u"t");
    for (int k = 0; k < 8; ++k) e.u8(0);
    e.u8(1).f64(0.5).f64(0).f64(0);
    e.i32(0).i32(0).i32(1).i32(1);

    TGroup<uint8_t> bytes;
    TinyModel().Serialize(bytes);
    EXPECT_EQ(bytes.ToArray(), e.b);
}

TEST(Snapshot, RoundTripReproducesEveryEncodedField)
{
    TMainModel model = TinyModel();
    model.m_Atoms[1].m_dChargeNBO = -0.25;
    model.m_Atoms[1].m_oniom = "H";
    model.m_Atoms[1].m_iBackBone = -3;
    model.m_Atoms[1].m_iFormalCharge = -1;
    model.m_Atoms[1].m_chain = "B";
    model.m_Atoms[1].m_altLoc = "A";
    model.m_Atoms[1].m_lopt3 = "R1";
    model.m_Atoms[0].m_visible = false;
    model.m_Cell.SetLengthAngles(4, 5, 6, 80, 95, 110);
    model.m_Cell.m_boundary = {0, 1, 2};
    model.m_MDFF.m_sPairStyle = "lj/cut 10";
    model.m_MDFF.m_sUnits = "real";
    model.m_vTDM.Add({1, 2, 3});
    model.m_ZMatrix.SetCount(2);
    model.m_ZMatrix[1] = RZMatrixItem{{0.96, 0, 0}, {"1", "0", "x"}, 0, -1, -1};
    model.m_bHasChargeNBO = true;
    model.SetAsModified(false);

    TGroup<uint8_t> bytes;
    model.Serialize(bytes);
    TMainModel copy;
    copy.SetMultiSelect(0, true);
    copy.SetActivated(0, true);
    int pos = 0;
    copy.Deserialize(bytes, pos);
    EXPECT_EQ(pos, bytes.GetCount());

    ASSERT_EQ(copy.GetAtomCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const RAtom &a = model.m_Atoms[i], &b = copy.m_Atoms[i];
        EXPECT_TRUE(a.IsSame(b));
        EXPECT_EQ(std::tie(a.m_visible, a.m_oniom, a.m_iBackBone, a.m_iFormalCharge, a.m_name, a.m_residue,
                           a.m_residueSeq, a.m_altLoc, a.m_chain, a.m_lopt1, a.m_lopt2, a.m_lopt3),
                  std::tie(b.m_visible, b.m_oniom, b.m_iBackBone, b.m_iFormalCharge, b.m_name, b.m_residue,
                           b.m_residueSeq, b.m_altLoc, b.m_chain, b.m_lopt1, b.m_lopt2, b.m_lopt3));
    }
    EXPECT_EQ(copy.m_Bonds.ToArray(), model.m_Bonds.ToArray());
    EXPECT_TRUE(copy.m_Cell.IsSame(model.m_Cell));
    EXPECT_EQ(copy.m_MDFF, model.m_MDFF);
    EXPECT_EQ(copy.GetSelectedAtomAll(), model.GetSelectedAtomAll());
    EXPECT_TRUE(copy.IsModified());
    EXPECT_EQ(copy.m_sample, "t");
    EXPECT_TRUE(copy.m_bHasChargeNBO);
    EXPECT_EQ(copy.m_vTDM.ToArray(), model.m_vTDM.ToArray());
    EXPECT_EQ(copy.m_ZMatrix.ToArray(), model.m_ZMatrix.ToArray());
    EXPECT_EQ(copy.m_iPolymerBackbone.ToArray(), model.m_iPolymerBackbone.ToArray());
    EXPECT_TRUE(copy.m_iMultiSelect.Empty()) << "DeleteAllAtom empties the selection";
    EXPECT_TRUE(copy.m_iActivated.Empty());
}

TEST(Snapshot, FileRoundTripAndDamagedFilesChangeNothing)
{
    TempDir dir;
    const TMainModel original = TinyModel();
    ASSERT_TRUE(original.SerializeToFile(dir.File("a.zvb")));

    TMainModel read;
    ASSERT_TRUE(read.DeserializeFromFIle(dir.File("a.zvb")));
    TGroup<uint8_t> a, b;
    original.Serialize(a);
    read.Serialize(b);
    EXPECT_EQ(a, b);

    const std::string full = ReadText(dir.File("a.zvb"));
    TMainModel current = TinyModel();
    current.m_Atoms[0].SetPosition({7, 7, 7});
    current.SetMultiSelect(1, true);
    TGroup<uint8_t> before;
    current.Serialize(before);
    for (const std::string& damaged : {full.substr(0, full.size() / 2), std::string("\xff\xff\xff\x7f", 4),
                                       std::string("\x01\x00\x00\x00", 4), std::string()}) {
        WriteText(dir.File("bad.zvb"), damaged);
        EXPECT_FALSE(current.DeserializeFromFIle(dir.File("bad.zvb")));
        TGroup<uint8_t> after;
        current.Serialize(after);
        EXPECT_EQ(after, before);
        EXPECT_TRUE(current.IsMultiSelect(1));
    }
    EXPECT_FALSE(current.DeserializeFromFIle(dir.File("missing.zvb")));
}

TEST(Snapshot, FailedWriteReportsFailureAndKeepsTheOldFile)
{
    TempDir dir;
    ScopedRecording recorder;
    EXPECT_FALSE(TinyModel().SerializeToFile(dir.File("no/such/folder/a.zvb")));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text, "ERROR: Failed to write " + dir.File("no/such/folder/a.zvb"));

    // A folder in the way makes the final rename fail, even for root.
    const std::string blocked = dir.File("blocked.zvb");
    std::filesystem::create_directories(blocked + "/inside");
    EXPECT_FALSE(TinyModel().SerializeToFile(blocked));
    EXPECT_TRUE(std::filesystem::is_directory(blocked + "/inside"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary file left";
}

} // namespace
