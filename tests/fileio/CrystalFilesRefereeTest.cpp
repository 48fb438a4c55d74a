// Every CIF and POSCAR fixture against pymatgen reading the same file: the
// same atoms per element and the same cell; spglib finds the declared group.
#include "crystal/SpaceGroupAnalysis.h"
#include "fileio/FileIoFixtures.h"
#include "fileio/OpenFile.h"
#include "model/MainModel.h"
#include "support/Fixtures.h"
#include "support/RecordingInteraction.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

namespace {

// One fixture's line from the referee: the atom count, the count per element, the six cell
// constants and a group number, where 0 skips the spglib check; ok is set only when the line
// parsed as numbers.
struct RReference {
    bool ok = false;
    std::string error;
    int atoms = 0;
    std::map<std::string, int> elements;
    double constants[6] = {};
    int group = 0;
};

// pymatgen (the system Python with python3-pymatgen) on all files in one run.
std::map<std::string, RReference> ReadByPymatgen(const std::vector<std::string>& files)
{
    // All paths go into one run, each quoted; every output line begins with its path, then either
    // ERROR and a text or the atom count.
    std::string command = "/usr/bin/python3 " ZELVANE_SOURCE_DIR "/tests/fileio/crystal_referee.py";
    for (const std::string& f : files) command += " '" + f + "'";
    std::map<std::string, RReference> refs;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    // If the process cannot be started the map stays empty, and the caller's size check then
    // fails.
    if (!pipe) return refs;
    char buf[4096];
    while (fgets(buf, sizeof buf, pipe.get())) {
        std::istringstream line(buf);
        std::string path, second;
        line >> path >> second;
        // Each path gets its entry, so an ERROR line still counts toward the size check.
        RReference& r = refs[path];
        if (second == "ERROR") {
            std::getline(line, r.error);
            continue;
        }
        r.atoms = std::stoi(second);
        std::string counts;
        line >> counts;
        std::istringstream items(counts);
        std::string item;
        while (std::getline(items, item, ','))
            r.elements[item.substr(0, item.find(':'))] = std::stoi(item.substr(item.find(':') + 1));
        for (double& c : r.constants) line >> c;
        line >> r.group;
        r.ok = true;
    }
    return refs;
}

std::map<std::string, int> ElementCounts(const TMainModel& model)
{
    std::map<std::string, int> counts;
    for (const RAtom& a : model.m_Atoms) ++counts[a.GetElement()];
    return counts;
}

TEST(CrystalFilesReferee, FixturesReadAsPymatgenReadsThem)
{
    std::vector<std::string> files = FixtureFiles("cif");
    const std::vector<std::string> poscars = FixtureFiles("poscar");
    files.insert(files.end(), poscars.begin(), poscars.end());
    // A floor on the number of fixture files, so an empty or wrongly placed fixture directory
    // fails instead of passing vacuously.
    ASSERT_GE(files.size(), 13u);
    const std::map<std::string, RReference> refs = ReadByPymatgen(files);
    ASSERT_EQ(refs.size(), files.size()) << "pymatgen did not answer for every file";
    ScopedUserHome home;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const RReference& ref = refs.at(file);
        ASSERT_TRUE(ref.ok) << ref.error;
        TMainModel model;
        ScopedRecording rec;
        ASSERT_TRUE(OpenFile(file, model)) << (rec.messages.empty() ? "" : rec.messages[0].text);
        EXPECT_EQ(model.GetAtomCount(), ref.atoms);
        // The old POSCAR layout names no elements: its atoms are "X".
        const std::map<std::string, int> counts = ElementCounts(model);
        // A model with any "X" atom has no element names to compare, so only the count, cell and
        // group are checked for it.
        if (!counts.contains("X")) {
            EXPECT_EQ(counts, ref.elements);
        }
        double c[6];
        // Both sides give a, b, c and the three angles in the same order, compared to 1e-4.
        ASSERT_TRUE(model.m_Cell.GetLengthAngles(c[0], c[1], c[2], c[3], c[4], c[5]));
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(c[i], ref.constants[i], 1e-4) << i;
        if (ref.group == 0) continue;
        std::string error;
        const std::optional<RSpaceGroupResult> group = TSpglib::Analyse(model, error);
        ASSERT_TRUE(group) << error;
        EXPECT_EQ(group->number, ref.group);
    }
}

TEST(CrystalFilesReferee, OldPoscarLayoutKeepsItsSpeciesApart)
{
    ScopedUserHome home;
    TMainModel model;
    // The old layout gives no element names; spglib still has to find group 195 from the file.
    ASSERT_TRUE(OpenFile(FixturePath("poscar/spglib_POSCAR-195_vasp4"), model));
    std::string error;
    const std::optional<RSpaceGroupResult> group = TSpglib::Analyse(model, error);
    ASSERT_TRUE(group) << error;
    EXPECT_EQ(group->number, 195);
}

} // namespace
