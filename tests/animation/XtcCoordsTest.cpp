// The XTC coordinate packing: whatever is packed unpacks to the same integers.
#include "animation/XtcCoords.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Builds an RXtcBlock whose bytes pointer borrows packed.bytes, so packed must outlive the
// decompress call. If decompression fails, the test records why and returns the zero-filled
// vector.
std::vector<int32_t> Unpacked(const RXtcPacked& packed, int natoms)
{
    RXtcBlock block;
    block.minint = packed.minint;
    block.maxint = packed.maxint;
    block.smallidx = packed.smallidx;
    block.bytes = packed.bytes.data();
    block.nBytes = packed.bytes.size();
    std::vector<int32_t> out(3 * static_cast<size_t>(natoms));
    std::string why;
    EXPECT_TRUE(DecompressXtcCoords(block, natoms, out.data(), why)) << why;
    return out;
}

// Water at 1/1000 nm: an oxygen and its two hydrogens about 0.1 nm away,
// molecules scattered.
std::vector<int32_t> Waters(int n, std::mt19937& rng)
{
    // Oxygens fall anywhere from 0 to 5000 thousandths of a nm on each axis, and each hydrogen is
    // moved by up to ±5.
    std::uniform_int_distribution<int> far(0, 5000), jitter(-5, 5);
    // Each offset is about 96 units long, since √(76² + 59²) ≈ 96.2, which is close to the 0.1 nm
    // bond at this scale.
    const int hydrogen[2][3] = {{76, 59, 0}, {-76, 59, 0}};
    std::vector<int32_t> v;
    // Each molecule appends 9 integers, so n waters make 3n atoms. For example, 300 waters give
    // the 900 atoms used in the size test.
    for (int i = 0; i < n; ++i) {
        const int32_t o[3] = {far(rng), far(rng), far(rng)};
        v.insert(v.end(), o, o + 3);
        for (const auto& h : hydrogen)
            for (int k = 0; k < 3; ++k) v.push_back(o[k] + h[k] + jitter(rng));
    }
    return v;
}

std::vector<int32_t> Uniform(int natoms, int lo, int hi, std::mt19937& rng)
{
    std::uniform_int_distribution<int> d(lo, hi);
    std::vector<int32_t> v(3 * static_cast<size_t>(natoms));
    for (int32_t& x : v) x = d(rng);
    return v;
}

// A chain whose steps grow and then shrink, so the size of the small
// differences moves both ways.
std::vector<int32_t> Breathing(int natoms)
{
    std::vector<int32_t> v;
    int32_t x = -40000;
    for (int i = 0; i < natoms; ++i) {
        // For 120 atoms, the steps rise from 1 to 1 + 59² = 3482 at i = 59. They then jump to 1 +
        // 60² = 3601 at i = 60 and fall to 2 at i = 119.
        const int step = i < natoms / 2 ? 1 + i * i : 1 + (natoms - i) * (natoms - i);
        x += step;
        // y mirrors x at half size and z stays at 7, so all three axes move in ranges of different
        // widths.
        v.insert(v.end(), {x, -x / 2, 7});
    }
    return v;
}

TEST(XtcCoords, PackedCoordinatesUnpackUnchanged)
{
    // The fixed seed makes every random case the same on each run.
    std::mt19937 rng(7);
    const struct {
        const char* name;
        std::vector<int32_t> ints;
    } cases[] = {
        {"water box", Waters(400, rng)},
        {"all atoms on one point", std::vector<int32_t>(3 * 30, -1234)},
        {"a run longer than eight atoms", Uniform(50, 100, 104, rng)},
        {"scattered, no runs", Uniform(200, -3'000'000, 3'000'000, rng)},
        {"a range wider than 24 bits", Uniform(40, -2'000'000'000, 2'000'000'000, rng)},
        {"steps that grow and shrink", Breathing(120)},
        {"ten atoms, the smallest frame packed", Uniform(10, 0, 20, rng)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int natoms = static_cast<int>(c.ints.size() / 3);
        // Compression is given a copy, so the expected integers in c.ints are untouched whatever
        // CompressXtcCoords does with its input.
        std::vector<int32_t> work = c.ints;
        RXtcPacked packed;
        std::string why;
        ASSERT_TRUE(CompressXtcCoords(work.data(), natoms, packed, why)) << why;
        EXPECT_EQ(Unpacked(packed, natoms), c.ints);
    }
}

// Both inputs have 900 atoms spread over the same 0 to 5000 range. Only the close hydrogen
// neighbours of the water should let it pack smaller.
TEST(XtcCoords, WaterPacksSmallerThanScatteredAtoms)
{
    std::mt19937 rng(3);
    std::vector<int32_t> water = Waters(300, rng), scattered = Uniform(900, 0, 5000, rng);
    RXtcPacked a, b;
    std::string why;
    ASSERT_TRUE(CompressXtcCoords(water.data(), 900, a, why));
    ASSERT_TRUE(CompressXtcCoords(scattered.data(), 900, b, why));
    // This is integer arithmetic, so water must pack below three quarters of the scattered size,
    // rounded down.
    EXPECT_LT(a.bytes.size(), b.bytes.size() * 3 / 4);
}

} // namespace
