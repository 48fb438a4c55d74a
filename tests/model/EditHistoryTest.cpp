/*
 * Checks the file-backed undo and redo history that the edit menu commands push to: each edit
 * writes a snapshot file into the session's stack folder, undo and redo move snapshots between the
 * two stacks, and a new edit empties redo. The tests also cover the cap of fifty files, test mode
 * writing nothing, suspended snapshots and failures to write the stack. A separate text history
 * for keyword lines is exercised at the end. Counts from GetUndoCount and GetRedoCount are checked
 * alongside the files actually on disk.
 */
#include "model/EditHistory.h"
#include "support/EditSession.h"

#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using EditHistoryTest = EditSession;

TEST_F(EditHistoryTest, FiftyOneEditsKeepFiftyAndUndoBackToTheFirstEdit)
{
    // A lone carbon at the origin, multi-selected so that each partial move shifts it.
    model.m_Atoms.Add(RAtom::Create("C", RVector3{0, 0, 0}));
    model.SetMultiSelect(0, true);
    for (int k = 1; k <= 51; ++k) {
        // Each edit moves the atom one unit along x, so after 51 edits it sits at x = 51.
        user.values.push_back("1 0 0");
        ASSERT_TRUE(TEditMenu::PartiallyMoveC()) << k;
    }
    EXPECT_DOUBLE_EQ(model.m_Atoms[0].GetPosition().x, 51.0);
    // Only fifty snapshots are kept; the oldest one, taken at x = 0 before the first edit, is
    // dropped.
    EXPECT_EQ(TEditHistory::GetUndoCount(), 50);
    EXPECT_EQ(FilesInStack(), 50);
    // Files are numbered from 1, so the cap shows as undo_stack50 present and undo_stack51 absent.
    EXPECT_TRUE(fs::exists(m_stack.File("undo_stack50.zvb")));
    EXPECT_FALSE(fs::exists(m_stack.File("undo_stack51.zvb")));

    for (int k = 0; k < 50; ++k) ASSERT_TRUE(TEditMenu::UndoC());
    EXPECT_DOUBLE_EQ(model.m_Atoms[0].GetPosition().x, 1.0); // the state after the first edit
    EXPECT_EQ(TEditHistory::GetUndoCount(), 0);
    // Each undo saved the state it replaced onto redo, fifty in all.
    EXPECT_EQ(TEditHistory::GetRedoCount(), 50);
    // With the undo stack empty, undo reports false and changes nothing.
    EXPECT_FALSE(TEditMenu::UndoC());
    EXPECT_DOUBLE_EQ(model.m_Atoms[0].GetPosition().x, 1.0);
}

TEST_F(EditHistoryTest, UndoThenANewEditEmptiesRedo)
{
    model = Ethane();
    EXPECT_TRUE(TEditMenu::SwapAxesC(0));
    EXPECT_TRUE(TEditMenu::SwapAxesC(1));
    EXPECT_TRUE(TEditMenu::UndoC());
    EXPECT_EQ(TEditHistory::GetRedoCount(), 1);
    EXPECT_TRUE(TEditMenu::InvertAxisC(2));
    // A new edit after an undo discards redo, leaving the first swap and the inversion as the two
    // undo entries.
    EXPECT_EQ(TEditHistory::GetRedoCount(), 0);
    EXPECT_EQ(TEditHistory::GetUndoCount(), 2);
    EXPECT_FALSE(TEditMenu::RedoC());
    // Discarding redo also removes its file from the folder.
    EXPECT_FALSE(fs::exists(m_stack.File("redo_stack1.zvb")));
}

TEST_F(EditHistoryTest, UndoAndRedoRestoreExactlyWithMarksAndModifiedFlag)
{
    model = Ethane();
    model.SetAsUnmodified();
    Mark({0, 1});
    // The snapshot before the edit, including the marks and the unmodified flag set just above.
    const std::vector<uint8_t> before = Snapshot(model);
    user.values.push_back("2.0");
    ASSERT_TRUE(TEditMenu::SetLengthC());
    model.ClearSelectedAtom(); // marks change after the edit too
    // The state redo must bring back, including the marks cleared after the edit.
    const std::vector<uint8_t> after = Snapshot(model);
    ASSERT_NE(before, after);
    EXPECT_TRUE(model.IsModified());

    ASSERT_TRUE(TEditMenu::UndoC());
    EXPECT_EQ(Snapshot(model), before);
    // Undo also restores the modified flag as it was when the snapshot was taken.
    EXPECT_FALSE(model.IsModified());
    EXPECT_EQ(model.GetSelectedAtom(0), 0);
    ASSERT_TRUE(TEditMenu::RedoC());
    // Undo saved the state it replaced, so redo returns to it byte for byte.
    EXPECT_EQ(Snapshot(model), after);
    EXPECT_EQ(TEditHistory::GetUndoCount(), 1);
    EXPECT_EQ(TEditHistory::GetRedoCount(), 0);
}

TEST_F(EditHistoryTest, UndoDropsSelectedIndicesThatNoLongerExist)
{
    model = Methane();
    model.SetMultiSelect(0, true);
    ASSERT_TRUE(TEditMenu::PartiallyCopyC());
    ASSERT_TRUE(TEditMenu::PartiallyPasteC()); // atom 5 selected
    ASSERT_TRUE(TEditMenu::UndoC());
    EXPECT_EQ(model.GetAtomCount(), 5);
    // The restored model has five atoms, so the selection of atom 5 is dropped instead of pointing
    // past the end.
    EXPECT_TRUE(model.m_iMultiSelect.Empty());
}

TEST_F(EditHistoryTest, TestModeWritesNoFiles)
{
    model = Ethane();
    // In test mode the command still edits, and SaveUndoStackAndClearRedo reports success, but no
    // snapshot is counted or written.
    TMessage::SetMode(EMsgMode::Test);
    EXPECT_TRUE(TEditMenu::SwapAxesC(0)); // the edit itself goes ahead
    EXPECT_TRUE(TEditHistory::SaveUndoStackAndClearRedo(model));
    TMessage::SetMode(EMsgMode::Interactive);
    EXPECT_EQ(TEditHistory::GetUndoCount(), 0);
    EXPECT_EQ(FilesInStack(), 0);
}

TEST_F(EditHistoryTest, UnwritableStackAbortsTheEditWithAMessage)
{
    model = Ethane();
    ASSERT_TRUE(TEditMenu::SwapAxesC(0)); // one snapshot that must survive
    Mark({0, 1});
    const std::vector<uint8_t> before = Snapshot(model);
    // A path inside the stack folder that is either absent or a regular file, so no snapshot can
    // be written there.
    const fs::path blocked = m_stack.Path() / "blocked";

    struct Case {
        const char* name;
        std::function<void()> block;
    };
    const Case cases[] = {
        {"missing folder", [&] { TEditHistory::Initialize(blocked.string(), 1); }},
        {"file in the folder's place",
         [&] {
             WriteText(blocked.string(), "x");
             TEditHistory::Initialize(blocked.string(), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.block();
        user.messages.clear();
        user.values.push_back("2.0");
        // With the snapshot unwritable, SetLengthC fails and leaves the structure untouched.
        EXPECT_FALSE(TEditMenu::SetLengthC());
        EXPECT_EQ(Snapshot(model), before) << "the structure must stay as it was";
        EXPECT_TRUE(model.m_iActivated.Empty());
        ASSERT_EQ(user.messages.size(), 1u);
        EXPECT_NE(user.messages[0].text.find("ERROR: Failed to write the undo file"), std::string::npos);
        EXPECT_NE(user.messages[0].text.find("The structure was not changed."), std::string::npos);
        EXPECT_EQ(TEditHistory::GetUndoCount(), 0);
    }
    // Root ignores directory permission bits, so the read-only check runs only for other users.
    if (geteuid() != 0) {
        TEditHistory::Initialize(m_stack.Path().string(), 0);
        ASSERT_TRUE(TEditMenu::SwapAxesC(0));
        // Read and search only: no new snapshot file can be created in the folder.
        fs::permissions(m_stack.Path(), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(TEditMenu::SwapAxesC(1));
        // The failed edit leaves the earlier snapshot counted.
        EXPECT_EQ(TEditHistory::GetUndoCount(), 1);
        fs::permissions(m_stack.Path(), fs::perms::owner_all);
        EXPECT_TRUE(TEditMenu::UndoC()); // the old snapshot is intact
    }
}

TEST_F(EditHistoryTest, StackOffSuspendsUndoSnapshots)
{
    model = Ethane();
    // While the stack is off, SaveUndoStack still returns true but stores nothing; redo saves are
    // unaffected.
    TEditHistory::StackOff();
    EXPECT_TRUE(TEditHistory::SaveUndoStack(model));
    EXPECT_EQ(TEditHistory::GetUndoCount(), 0);
    EXPECT_TRUE(TEditHistory::SaveRedoStack(model)); // redo pushes always
    EXPECT_EQ(TEditHistory::GetRedoCount(), 1);
    TEditHistory::StackOn();
    EXPECT_TRUE(TEditHistory::SaveUndoStack(model));
    EXPECT_EQ(TEditHistory::GetUndoCount(), 1);
    // ClearStack removes every snapshot file from the folder.
    TEditHistory::ClearStack();
    EXPECT_EQ(FilesInStack(), 0);
}

TEST_F(EditHistoryTest, TextUndoExchangesTheKeywordLines)
{
    model.m_strList1 = {"# opt", "title"};
    // The stacked text is split on its newline into separate keyword lines.
    TEditHistory::StackText("# sp\nold");
    // UndoText swaps: the stacked lines replace the model's, and the model's previous lines are
    // stacked, so a second call swaps them back.
    TEditHistory::UndoText(model);
    EXPECT_EQ(model.m_strList1, (std::vector<std::string>{"# sp", "old"}));
    EXPECT_TRUE(model.IsModified());
    TEditHistory::UndoText(model);
    EXPECT_EQ(model.m_strList1, (std::vector<std::string>{"# opt", "title"}));
}

} // namespace
