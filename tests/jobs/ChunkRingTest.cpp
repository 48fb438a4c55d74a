#include "jobs/ChunkRing.h"

#include <gtest/gtest.h>

#include <thread>

TEST(ChunkRingTest, PassesEveryChunkInOrderThroughFewBuffers)
{
    TChunkRing ring(3, sizeof(int));
    constexpr int kCount = 1000;
    std::thread filler([&] {
        for (int i = 0; i < kCount; ++i) {
            TChunkRing::RChunk* chunk = ring.TakeEmpty();
            ASSERT_NE(chunk, nullptr);
            *reinterpret_cast<int*>(chunk->m_data.data()) = i;
            chunk->m_used = sizeof(int);
            ring.PutFilled(chunk);
        }
        ring.Finish();
    });
    int expected = 0;
    while (TChunkRing::RChunk* chunk = ring.TakeFilled()) {
        EXPECT_EQ(*reinterpret_cast<int*>(chunk->m_data.data()), expected++);
        ring.PutEmpty(chunk);
    }
    filler.join();
    EXPECT_EQ(expected, kCount);
}

TEST(ChunkRingTest, StopWakesBothSidesAndDropsWhatIsQueued)
{
    TChunkRing ring(1, 8);
    TChunkRing::RChunk* only = ring.TakeEmpty();
    ASSERT_NE(only, nullptr);
    // The filler waits for a buffer the drainer never returns.
    std::thread filler([&] { EXPECT_EQ(ring.TakeEmpty(), nullptr); });
    ring.PutFilled(only);
    ring.Stop();
    filler.join();
    EXPECT_EQ(ring.TakeFilled(), nullptr);
}
