#include "fileio/FileIoFixtures.h"
#include "fileio/FileTypeDetect.h"
#include "fileio/OpenFile.h"
#include "fileio/SaveFile.h"
#include "model/MainModel.h"
#include "support/RecordingInteraction.h"

#include <gtest/gtest.h>

namespace {

std::string Sample() { return std::string(ZELVANE_SHARE_DIR) + "/samples/ethanol.xyz"; }

// XYZ through the dispatcher both ways: read, bonds perceived, written, read back.
TEST(XyzDispatch, ReadPerceiveBondsWriteAndReadBack)
{
    ScopedUserHome home;
    TMainModel ethanol;
    ASSERT_TRUE(OpenFile(Sample(), ethanol));
    ASSERT_EQ(ethanol.GetAtomCount(), 9);
    EXPECT_EQ(ethanol.GetBondCount(), 8);

    const std::string copy = home.File("copy.xyz");
    ASSERT_TRUE(SaveFile(copy, FTYPE_XYZ, ethanol));
    TMainModel reread;
    ASSERT_TRUE(OpenFile(copy, reread));
    ASSERT_EQ(reread.GetAtomCount(), 9);
    EXPECT_EQ(reread.GetBondCount(), 8);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(reread.m_Atoms[i].GetElement(), ethanol.m_Atoms[i].GetElement());
        EXPECT_NEAR((reread.m_Atoms[i].GetPosition() - ethanol.m_Atoms[i].GetPosition()).Norm(), 0.0, 1e-5);
    }
}

TEST(XyzDispatch, FileWithoutAReadableFrameCannotBeOpened)
{
    ScopedUserHome home;
    const std::string file = home.Write("broken.xyz", "3\ntitle\nC 0 0 0\nC 1.5 0 0\n");
    EXPECT_EQ(DetermineFileType(file), FTYPE_ALL);
    TMainModel model;
    ASSERT_TRUE(OpenFile(Sample(), model));
    ScopedRecording rec;
    EXPECT_FALSE(OpenFile(file, model));
    EXPECT_EQ(model.GetAtomCount(), 9);
    ASSERT_FALSE(rec.messages.empty());
    EXPECT_EQ(rec.messages.back().text, "Failed to determine file type of " + file);
}

TEST(XyzDispatch, SeveralFramesOpenAsAnimation)
{
    ScopedUserHome home;
    const std::string file = home.Write("movie.xyz", "1\nfirst\nH 0 0 0\n2\nsecond\nH 0 0 0\nH 0 0 0.74\n");
    EXPECT_EQ(DetermineFileType(file), FTYPE_XYZ_ANIM);
    TMainModel model;
    TGroup<TMainModel> frames;
    ASSERT_TRUE(OpenAnimation(file, model, frames));
    ASSERT_EQ(frames.GetCount(), 2);
    EXPECT_EQ(frames[1].GetAtomCount(), 2);
    EXPECT_EQ(model.GetAtomCount(), 1);
}

TEST(XyzDispatch, SavingAKindWithoutWriterNamesTheFile)
{
    ScopedUserHome home;
    TMainModel model;
    model.m_Atoms.Add(RAtom::Create("H", 0, 0, 0));
    ScopedRecording rec;
    EXPECT_FALSE(SaveFile(home.File("x.cub"), FTYPE_CUBE, model));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, "ERROR: Failed to save " + home.File("x.cub") + ": Cube File cannot be written.");
}

} // namespace
