/*
 * Checks the open, animation and append entry points against stub readers placed in the fixture's
 * format registry, so no real parser runs. Each test builds the same known current structure,
 * makes one call, and then checks one of two outcomes. Either the structure was replaced as a
 * whole, or its atoms, cell, path, modified flag and selection are exactly as before. It also
 * checks the exact user messages recorded during the call. Tests edit readers and content probes
 * through Formats() before calling, and rely on that being the registry the entry points consult.
 */
#include "fileio/FileIoFixtures.h"
#include "fileio/OpenFile.h"
#include "model/MainModel.h"
#include "support/RecordingInteraction.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A reader that takes n hydrogens along z.
TStructureReader Hydrogens(int n)
{
    // The file name and error string are ignored. Atoms go 0.74 apart along z from the origin, so
    // Hydrogens(3) gives z = 0, 0.74 and 1.48. It returns true even for n = 0, which lets a case
    // tell a reader that succeeds with no atoms from one that fails.
    return [n](const std::string&, TMainModel& model, std::string&) {
        for (int i = 0; i < n; ++i) model.m_Atoms.Add(RAtom::Create("H", 0, 0, 0.74 * i));
        return true;
    };
}

// Nothing here matches what a stub reader produces: a C and an O atom, an existing cell, a path
// and one selection entry. Any leak from a read into the caller's model therefore shows up in
// ExpectUnchanged.
TMainModel CurrentStructure()
{
    TMainModel model;
    model.m_Atoms.Add(RAtom::Create("C", 0, 0, 0));
    model.m_Atoms.Add(RAtom::Create("O", 0, 0, 1.2));
    model.m_Cell.m_bExist = true;
    model.SetFilePath("/somewhere/current.zvm");
    model.SetAsModified(false);
    model.SetMultiSelect(1, true);
    return model;
}

// Checks each property CurrentStructure set, so a failed call that half-fills the model, drops the
// cell, repoints the path or clears the selection is caught. ASSERT on the count stops the test
// before m_Atoms[1] is read when atoms were lost.
void ExpectUnchanged(const TMainModel& model)
{
    ASSERT_EQ(model.GetAtomCount(), 2);
    EXPECT_EQ(model.m_Atoms[1].GetElement(), "O");
    EXPECT_TRUE(model.m_Cell.m_bExist);
    EXPECT_EQ(model.GetFilePath(), "/somewhere/current.zvm");
    EXPECT_TRUE(model.IsModified());
    EXPECT_EQ(model.m_iMultiSelect, TGroup<int>{1});
}

// Flattens the recorded messages to their text so one EXPECT_EQ compares the whole sequence and
// catches extra or missing messages.
std::vector<std::string> Texts(const ScopedRecording& rec)
{
    std::vector<std::string> texts;
    for (const RUserMessage& m : rec.messages) texts.push_back(m.text);
    return texts;
}

class OpenFileTest : public ::testing::Test {
protected:
    ScopedFileFormats m_formats;
    ScopedUserHome m_home;
    RFileFormats& Formats() { return FileFormats(); }
};

TEST_F(OpenFileTest, AFailedOpenKeepsTheCurrentStructure)
{
    // Adds an atom before failing, so the case proves that a partial read never reaches the
    // caller's model. The reader's own error text is expected verbatim.
    Formats().readers[FTYPE_PDB] = [](const std::string&, TMainModel& model, std::string& error) {
        model.m_Atoms.Add(RAtom::Create("N", 0, 0, 0)); // half read, then broken
        error = "ERROR: bad record in broken.pdb";
        return false;
    };
    // Fails with an empty error string, so the expected text is the fallback message for the gro
    // kind.
    Formats().readers[FTYPE_GRO] = [](const std::string&, TMainModel&, std::string&) { return false; };
    // Succeeds but adds nothing; an open that yields zero atoms is expected to fail with its own
    // message.
    Formats().readers[FTYPE_CAR] = Hydrogens(0);
    // With their readers erased, cif falls to the generic type message while the data kind still
    // has a dedicated one.
    Formats().readers.erase(FTYPE_CIF);
    Formats().readers.erase(FTYPE_LAMMPS_DATA);
    // The only solver-output probe accepts any content, so x.out is recognised and then refused
    // with its own message.
    Formats().contentTests.solverOutputs = {{"mopac", [](const std::string&) { return true; }}};

    const struct {
        const char* name;
        std::string message;
    } cases[] = {
        {"broken.pdb", "ERROR: bad record in broken.pdb"},
        {"x.gro", "Failed to load gro file."},              // the reader reports nothing: the kind's message
        {"x.car", "Coordinates not found."},                // read, but no atoms
        {"x.cif", "Failed to determine file type of "},     // no reader yet
        {"x.data", "Failed to load LAMMPS data file."},     // no reader yet, but a message of its own
        {"x.out", "Reading MOPAC .out file is not currently supported."},
        {"x.doc", "Failed to determine file type of "},
        {"missing.pdb", "Failed to determine file type of "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // missing.pdb is never written; File only builds its path, and the expected text is the
        // generic type message.
        const std::string file = c.name == std::string("missing.pdb") ? m_home.File(c.name)
                                                                        : m_home.Write(c.name, "content\n");
        // Generic messages end in " of " and get the full path appended, e.g. the x.doc case
        // expects that prefix followed by m_home's path to x.doc.
        const std::string expected = c.message.ends_with(" of ") ? c.message + file : c.message;
        TMainModel model = CurrentStructure();
        ScopedRecording rec;
        EXPECT_FALSE(OpenFile(file, model));
        ExpectUnchanged(model);
        EXPECT_EQ(Texts(rec), std::vector<std::string>{expected});
    }
}

TEST_F(OpenFileTest, MissingElementTableStopsBeforeReading)
{
    bool read = false;
    // The assignment both records the call and returns true; the case expects the element-table
    // check to stop the open before any reader runs.
    Formats().readers[FTYPE_PDB] = [&read](const std::string&, TMainModel&, std::string&) { return read = true; };
    std::filesystem::remove(m_home.ElementTableFile());
    TMainModel model = CurrentStructure();
    ScopedRecording rec;
    EXPECT_FALSE(OpenFile(m_home.Write("x.pdb", "ATOM\n"), model));
    EXPECT_FALSE(read);
    ExpectUnchanged(model);
    EXPECT_EQ(Texts(rec),
              std::vector<std::string>{"ERROR: atoms1.zvx is required to read coordinate files. Reinstall Zelvane."});
}

TEST_F(OpenFileTest, ASuccessfulOpenReplacesTheStructure)
{
    Formats().readers[FTYPE_PDB] = Hydrogens(3);
    Formats().readers[FTYPE_CIF] = Hydrogens(1);
    Formats().readers[FTYPE_MODEL] = Hydrogens(3);
    Formats().contentTests.modelFrames = {};
    const struct {
        std::string file;
        int atoms;
        // Expected GetSelectedAtomAll result, with -1 in unused slots: the three-atom pdb marks 0
        // and 1, the one-atom cif marks 0, and the start-up structure marks nothing.
        std::array<int32_t, 4> marked;
    } cases[] = {
        {m_home.Write("x.pdb", "ATOM\n"), 3, {0, 1, -1, -1}},
        {m_home.Write("x.cif", "data_\n"), 1, {0, -1, -1, -1}},
        {m_home.Write("UserPref/init.zvm", "<zvm/>\n"), 3, {-1, -1, -1, -1}}, // the start-up structure
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TMainModel model = CurrentStructure();
        ASSERT_TRUE(OpenFile(c.file, model));
        EXPECT_EQ(model.GetAtomCount(), c.atoms);
        EXPECT_EQ(model.GetFilePath(), c.file);
        EXPECT_FALSE(model.IsModified());
        // The new structure has no cell, so the cell CurrentStructure set must not survive a
        // successful open.
        EXPECT_FALSE(model.m_Cell.m_bExist) << "nothing of the previous structure stays";
        EXPECT_TRUE(model.m_iMultiSelect.Empty());
        EXPECT_EQ(model.GetSelectedAtomAll(), c.marked);
    }
}

TEST_F(OpenFileTest, MultiFrameFilesOpenAsAnimation)
{
    // The probe reports two frames for any content, which routes movie.xyz to the frame reader
    // below.
    Formats().contentTests.xyzFrames = [](const std::string&) { return 2; };
    Formats().frameReaders[FTYPE_XYZ_ANIM] = [](const std::string&, TGroup<TMainModel>& frames, std::string&) {
        std::string ignored;
        for (int n : {2, 3}) {
            TMainModel frame;
            // Reuses the single-structure stub with a throwaway error string, giving frames of 2
            // and 3 atoms.
            Hydrogens(n)("", frame, ignored);
            frames.Add(frame);
        }
        return true;
    };
    const std::string file = m_home.Write("movie.xyz", "frames\n");

    TMainModel model = CurrentStructure();
    TGroup<TMainModel> frames;
    ASSERT_TRUE(OpenAnimation(file, model, frames));
    ASSERT_EQ(frames.GetCount(), 2);
    EXPECT_EQ(frames[1].GetAtomCount(), 3);
    EXPECT_EQ(frames[1].GetFilePath(), file);
    // OpenAnimation is expected to leave model's atoms alone and only give it the file's path.
    EXPECT_EQ(model.GetAtomCount(), 2);
    EXPECT_EQ(model.GetFilePath(), file);

    TMainModel other = CurrentStructure();
    ASSERT_TRUE(OpenFile(file, other));
    EXPECT_EQ(other.GetFilePath(), file);

    // With the frame reader gone, the call must fail without touching model. frames still holds
    // the two frames from the earlier call, so a failure does not clear it.
    Formats().frameReaders.erase(FTYPE_XYZ_ANIM);
    ScopedRecording rec;
    TMainModel unchanged = CurrentStructure();
    EXPECT_FALSE(OpenAnimation(file, unchanged, frames));
    ExpectUnchanged(unchanged);
    EXPECT_EQ(frames.GetCount(), 2);
    EXPECT_EQ(Texts(rec), std::vector<std::string>{"Failed to determine file type of " + file});
}

TEST_F(OpenFileTest, AppendMergesAndSelectsTheNewAtoms)
{
    Formats().readers[FTYPE_PDB] = Hydrogens(2);
    TMainModel model = CurrentStructure();
    int atomsBeforeMerge = -1;
    // The callback records the count when it runs; a value of 2 proves it runs before any new atom
    // is merged.
    ASSERT_TRUE(AppendFile(m_home.Write("x.pdb", "ATOM\n"), model, [&] {
        atomsBeforeMerge = model.GetAtomCount();
        return true;
    }));
    EXPECT_EQ(atomsBeforeMerge, 2);
    ASSERT_EQ(model.GetAtomCount(), 4);
    EXPECT_EQ(model.m_Atoms[3].GetElement(), "H");
    // The earlier selection entry 1 stays, and the appended atoms at indices 2 and 3 are added to
    // it.
    EXPECT_EQ(model.m_iMultiSelect, (TGroup<int>{1, 2, 3}));
    EXPECT_TRUE(model.IsModified());
    // Appending marks the model modified but keeps its original path.
    EXPECT_EQ(model.GetFilePath(), "/somewhere/current.zvm");
}

TEST_F(OpenFileTest, AppendMergesNothingWhenTheSnapshotFails)
{
    Formats().readers[FTYPE_PDB] = Hydrogens(2);
    TMainModel model = CurrentStructure();
    // A callback that returns false must stop the append, leaving the model untouched.
    EXPECT_FALSE(AppendFile(m_home.Write("x.pdb", "ATOM\n"), model, [] { return false; }));
    ExpectUnchanged(model);
}

TEST_F(OpenFileTest, AppendRefusesMultiFrameAndFailedFiles)
{
    Formats().contentTests.xyzFrames = [](const std::string&) { return 2; };
    Formats().readers.erase(FTYPE_CIF);
    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {m_home.Write("movie.xyz", "frames\n"),
         "The file containing multiple frames cannot be appended to the current structure."},
        {m_home.Write("x.cif", "data_\n"), "Failed to determine file type of " + m_home.File("x.cif")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TMainModel model = CurrentStructure();
        bool merging = false;
        ScopedRecording rec;
        EXPECT_FALSE(AppendFile(c.file, model, [&] {
            merging = true;
            return true;
        }));
        // In both cases the refusal comes before the snapshot callback would run.
        EXPECT_FALSE(merging);
        ExpectUnchanged(model);
        EXPECT_EQ(Texts(rec), std::vector<std::string>{c.message});
    }
}

} // namespace
