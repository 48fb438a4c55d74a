// Surface slabs: the script's log, the final placement along c, failures that
// change nothing, and slabs of fixture crystals against pymatgen's own.
#include "crystal/SlabBuilder.h"
#include "fileio/FileIoFixtures.h"
#include "fileio/OpenFile.h"
#include "jobs/Env.h"
#include "jobs/ProgramPath.h"
#include "support/Fixtures.h"
#include "support/RecordingInteraction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>

namespace {

// The slab script run by the given Python; defaults again afterwards.
class ScopedPython {
public:
    explicit ScopedPython(const std::string& python)
    {
        RProgramPathSettings settings;
        settings.m_python = python;
        TProgramPath::Init(settings, TEnv::GetBinPath());
    }
    ~ScopedPython() { TProgramPath::Init(RProgramPathSettings{}, TEnv::GetBinPath()); }
};

TEST(SlabBuilderTest, LogLinesMustFitTogether)
{
    struct RCase {
        const char* log;
        const char* message; // empty: read
        int count;
    };
    const RCase cases[] = {
        {"num slab: 2\nslab begin: 0.25\nslab end: 0.75\nslab begin: 0.2\r\nslab end: 0.8\n", "", 2},
        {"Traceback (most recent call last):\nModuleNotFoundError: pymatgen\n",
         "ERROR: Failed to parse pymatgen log (num slab).", 0},
        {"num slab: two\n", "ERROR: Failed to parse pymatgen log (num slab).", 0},
        {"num slab: 2\nslab begin: 0.25\nslab end: 0.75\n", "ERROR: Failed to parse pymatgen log (range).", 0},
        {"num slab: 1\nslab begin: 0.25\nslab end: x\n", "ERROR: Failed to parse pymatgen log (range).", 0},
    };
    for (const RCase& c : cases) {
        ScopedRecording rec;
        int count = -1;
        std::vector<double> range;
        const bool ok = TSlabBuilderCore::ParseLog(c.log, count, range);
        EXPECT_EQ(ok, *c.message == '\0') << c.log;
        if (ok) {
            EXPECT_EQ(count, c.count);
            EXPECT_EQ(range, (std::vector<double>{0.25, 0.75, 0.2, 0.8}));
        } else {
            ASSERT_EQ(rec.messages.size(), 1u);
            EXPECT_EQ(rec.messages[0].text, c.message);
        }
    }
}

TMainModel Candidate()
{
    TMainModel m;
    m.m_Cell.m_bExist = true;
    m.m_Cell.m_vector = {RVector3{3, 0, 0}, RVector3{0, 3, 0}, RVector3{0, 0, 20}};
    m.m_Atoms.Add(RAtom::Create("Na", 0, 0, 8));
    m.m_Atoms.Add(RAtom::Create("Cl", 1.5, 1.5, 10.5));
    m.m_Atoms.Add(RAtom::Create("Na", 0, 0, 13));
    return m;
}

TEST(SlabBuilderTest, FinalModelPlacesTheSlabInTheNewLength)
{
    ScopedUserHome home;
    const TGroup<TMainModel> models{Candidate()};
    const std::vector<double> range{0.4, 0.65}; // 8 .. 13 angstrom
    struct RCase {
        ESlabPlacement where;
        double lowest; // z of the first atom
    };
    for (const RCase c : {RCase{ESlabPlacement::Centre, 12.5}, {ESlabPlacement::Bottom, 0}, {ESlabPlacement::Top, 25}}) {
        TMainModel m;
        ASSERT_TRUE(TSlabBuilderCore::SetFinalModel(0, models, range, "30", static_cast<int>(c.where), m));
        EXPECT_EQ(m.m_Cell.m_vector[2], (RVector3{0, 0, 30}));
        EXPECT_NEAR(m.m_Atoms[0].GetPosition().z, c.lowest, 1e-12);
        EXPECT_NEAR(m.m_Atoms[2].GetPosition().z - m.m_Atoms[0].GetPosition().z, 5, 1e-12);
        EXPECT_EQ(m.m_Atoms[1].GetPosition().x, 1.5);
    }

    for (const char* total : {"4.9", "abc", "-3"}) {
        ScopedRecording rec;
        TMainModel m = Candidate();
        EXPECT_FALSE(TSlabBuilderCore::SetFinalModel(0, models, range, total, 0, m)) << total;
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(m.m_Cell.m_vector[2], (RVector3{0, 0, 20}));
    }
}

TEST(SlabBuilderTest, ScriptFailuresLeaveTheStructureAlone)
{
    ScopedUserHome home;
    TMainModel m;
    ASSERT_TRUE(OpenFile(FixturePath("cif/cod_1011031.cif"), m));
    const TMainModel before = m;
    {
        // No Python at all: the script never writes its lines.
        ScopedPython python("/nonexistent/python3");
        ScopedRecording rec;
        EXPECT_FALSE(TSlabBuilderCore::Generate(RSlabRequest{}, "30", 0, m));
        ASSERT_FALSE(rec.messages.empty());
        EXPECT_EQ(rec.messages.back().text, "ERROR: Failed to parse pymatgen log (num slab).");
    }
    {
        ScopedRecording rec;
        RSlabRequest bad;
        bad.sMillerH = "1; rm -rf /";
        EXPECT_FALSE(TSlabBuilderCore::Generate(bad, "30", 0, m));
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].text, "ERROR: Invalid Miller index: 1; rm -rf /");
    }
    EXPECT_TRUE(m.IsSimilarTo(before, 0));
    EXPECT_EQ(m.GetBondCount(), before.GetBondCount());
}

std::pair<int, double> RefereeSlab(const std::string& cif, const std::string& args)
{
    const std::string command =
        "/usr/bin/python3 " ZELVANE_SOURCE_DIR "/tests/crystal/slab_referee.py '" + cif + "' " + args;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    char buf[256] = {};
    if (!pipe || !fgets(buf, sizeof buf, pipe.get())) return {-1, 0};
    std::istringstream line(buf);
    std::pair<int, double> out{-1, 0};
    line >> out.first >> out.second;
    return out;
}

TEST(SlabBuilderTest, FixtureSlabsMatchPymatgen)
{
    ScopedUserHome home;
    ScopedPython python("/usr/bin/python3");
    struct RCase {
        const char* cif;
        const char* h;
        const char* k;
        const char* l;
    };
    const RCase cases[] = {
        {"cif/cod_1011031.cif", "1", "0", "0"},
        {"cif/cod_1011031.cif", "1", "1", "0"},
        {"cif/cod_1011031.cif", "1", "1", "1"},
        {"cif/cod_2242624.cif", "1", "1", "1"},
    };
    for (const RCase& c : cases) {
        const std::string trace = std::string(c.cif) + " (" + c.h + c.k + c.l + ")";
        SCOPED_TRACE(trace);
        TMainModel m;
        ASSERT_TRUE(OpenFile(FixturePath(c.cif), m));
        RSlabRequest request;
        request.sMillerH = c.h;
        request.sMillerK = c.k;
        request.sMillerL = c.l;
        request.sSlabSize = "2";
        request.sSuperA = "2";
        const double total = 40;
        ASSERT_TRUE(TSlabBuilderCore::Generate(request, "40", 0, m));
        const auto [atoms, thickness] = RefereeSlab(FixturePath(c.cif), std::string(c.h) + " " + c.k + " " + c.l +
                                                                            " 2 num 2 1");
        EXPECT_EQ(m.GetAtomCount(), atoms);
        const RVector3 normal = RVector3::OuterProd(m.m_Cell.m_vector[0], m.m_Cell.m_vector[1]).GetNormalized();
        double lo = 1e300, hi = -1e300;
        for (const RAtom& a : m.m_Atoms) {
            lo = std::min(lo, a.GetPosition() * normal);
            hi = std::max(hi, a.GetPosition() * normal);
        }
        EXPECT_NEAR(hi - lo, thickness, 1e-3);
        // Vacuum: the rest of the new c, split evenly about the centred slab.
        const double height = m.m_Cell.m_vector[2] * normal;
        EXPECT_NEAR(m.m_Cell.m_vector[2].Norm(), total, 1e-9);
        EXPECT_NEAR((lo + hi) / 2, height / 2, 1e-6);
        EXPECT_GT(m.GetBondCount(), 0);
    }
}

} // namespace
