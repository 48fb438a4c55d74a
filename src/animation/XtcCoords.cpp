// The xdr3dfcoord packing (both ways): integer coordinates stored with as few bits as
// their range needs, and runs of close atoms (as in water) stored as small
// differences from the previous atom.
#include "animation/XtcCoords.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Sizes indexed by smallidx for the small differences; indices below kFirstIdx hold zero and are
// never used, since every smallidx is checked against kFirstIdx and kLastIdx.
constexpr int kMagicInts[] = {
    0,       0,       0,       0,       0,       0,       0,        0,        0,        8,        10,
    12,      16,      20,      25,      32,      40,      50,       64,       80,       101,      128,
    161,     203,     256,     322,     406,     512,     645,      812,      1024,     1290,     1625,
    2048,    2580,    3250,    4096,    5060,    6501,    8192,     10321,    13003,    16384,    20642,
    26007,   32768,   41285,   52015,   65536,   82570,   104031,   131072,   165140,   208063,   262144,
    330280,  416127,  524287,  660561,  832255,  1048576, 1321122,  1664510,  2097152,  2642245,  3329021,
    4194304, 5284491, 6658042, 8388607, 10568983, 13316085, 16777216};
constexpr int kFirstIdx = 9;
// One past the last index of kMagicInts.
constexpr int kLastIdx = static_cast<int>(std::size(kMagicInts));

// The block as a stream of bits, most significant first, read through a
// 64-bit window.
class TBitReader {
public:
    // m_nBits is the whole length in bits; m_pos counts bits consumed.
    TBitReader(const unsigned char* bytes, size_t n) : m_bytes(bytes), m_n(n), m_nBits(8 * n) {}
    bool Failed() const { return m_failed; }

    // 0 to 32 bits.
    unsigned Bits(int nbits) { return static_cast<unsigned>(Wide(nbits)); }

    // 0 to 56 bits.
    uint64_t Wide(int nbits)
    {
        if (nbits <= 0) return 0;
        // Reading past the end sets Failed, moves to the end and returns 0; callers check Failed
        // after a group of reads rather than after each.
        if (m_pos + static_cast<size_t>(nbits) > m_nBits) {
            m_failed = true;
            m_pos = m_nBits;
            return 0;
        }
        const size_t byte = m_pos >> 3;
        uint64_t window = 0;
        // With 8 bytes left the window is loaded as one big-endian word; near the end the
        // remaining bytes are placed at its top.
        if (m_n - byte >= 8) {
            std::memcpy(&window, m_bytes + byte, 8);
            window = __builtin_bswap64(window);
        } else {
            for (size_t k = 0; byte + k < m_n; ++k) window |= static_cast<uint64_t>(m_bytes[byte + k]) << (56 - 8 * k);
        }
        window <<= (m_pos & 7);
        m_pos += static_cast<size_t>(nbits);
        // After dropping the bits of the first byte already used, the top nbits are the result; 7
        // used bits plus 56 fit the 64-bit window.
        return window >> (64 - nbits);
    }

    // Three integers of the given ranges packed into one number of nbits
    // bits, stored least significant byte first.
    void Ints(int nbits, const unsigned* sizes, int* nums)
    {
        if (nbits <= 64) {
            uint64_t packed = 0;
            if (nbits <= 56) {
                // One read: whole bytes first (least significant first), then the remaining bits.
                const int rem = nbits > 8 ? (nbits % 8 == 0 ? 8 : nbits % 8) : nbits;
                const int whole = (nbits - rem) / 8;
                const uint64_t v = Wide(nbits);
                const uint64_t bytes = v >> rem;
                packed = (whole > 0 ? __builtin_bswap64(bytes) >> (64 - 8 * whole) : 0) |
                         ((v & ((uint64_t{1} << rem) - 1)) << (8 * whole));
            } else {
                int shift = 0;
                // Widths of 57 to 64 bits are read a byte at a time, least significant byte first.
                for (; nbits > 8; nbits -= 8, shift += 8) packed |= static_cast<uint64_t>(Bits(8)) << shift;
                if (nbits > 0) packed |= static_cast<uint64_t>(Bits(nbits)) << shift;
            }
            // Mixed-radix unpacking: with sizes {10, 20, 30} and packed 1925, nums[2] = 5, then 64
            // gives nums[1] = 4 and nums[0] = 3.
            nums[2] = static_cast<int>(packed % sizes[2]);
            packed /= sizes[2];
            nums[1] = static_cast<int>(packed % sizes[1]);
            packed /= sizes[1];
            nums[0] = static_cast<int>(static_cast<uint32_t>(packed));
            return;
        }
        Wider(nbits, sizes, nums);
    }

private:
    // Numbers wider than 64 bits, by long division over their bytes.
    [[gnu::noinline]] void Wider(int nbits, const unsigned* sizes, int* nums)
    {
        // Up to 32 bytes, least significant first, are divided by sizes[2] and then sizes[1]; each
        // remainder is a coordinate and the quotient bytes left give nums[0].
        int bytes[32] = {};
        int nBytes = 0;
        while (nbits > 8 && nBytes < 31) {
            bytes[nBytes++] = static_cast<int>(Bits(8));
            nbits -= 8;
        }
        if (nbits > 0) bytes[nBytes++] = static_cast<int>(Bits(std::min(nbits, 8)));
        for (int i = 2; i > 0; --i) {
            unsigned num = 0;
            for (int j = nBytes - 1; j >= 0; --j) {
                num = (num << 8) | static_cast<unsigned>(bytes[j]);
                const unsigned p = num / sizes[i];
                bytes[j] = static_cast<int>(p);
                num -= p * sizes[i];
            }
            nums[i] = static_cast<int>(num);
        }
        nums[0] = static_cast<int>(static_cast<unsigned>(bytes[0]) | (static_cast<unsigned>(bytes[1]) << 8) |
                                   (static_cast<unsigned>(bytes[2]) << 16) | (static_cast<unsigned>(bytes[3]) << 24));
    }

    const unsigned char* m_bytes;
    size_t m_n, m_nBits, m_pos = 0;
    bool m_failed = false;
};

// Bits needed to write size itself: 1 gives 1, 8 gives 4, 1000 gives 10, at most 32.
int SizeOfInt(unsigned size)
{
    unsigned long long num = 1;
    int bits = 0;
    while (size >= num && bits < 32) {
        ++bits;
        num <<= 1;
    }
    return bits;
}

// Multiplies the sizes as a little-endian byte number and counts the bits of the product: sizes
// 10, 20, 30 give 6000 = 0x1770, whose top byte 0x17 needs 5 bits, so 5 + 8 = 13.
int SizeOfInts(int nints, const unsigned* sizes)
{
    unsigned bytes[32] = {1};
    int nBytes = 1, nBits = 0;
    for (int i = 0; i < nints; ++i) {
        unsigned tmp = 0;
        int k = 0;
        for (; k < nBytes; ++k) {
            tmp = bytes[k] * sizes[i] + tmp;
            bytes[k] = tmp & 0xff;
            tmp >>= 8;
        }
        while (tmp != 0 && k < 32) {
            bytes[k++] = tmp & 0xff;
            tmp >>= 8;
        }
        nBytes = k;
    }
    unsigned num = 1;
    --nBytes;
    while (bytes[nBytes] >= num && nBits < 32) {
        ++nBits;
        num *= 2;
    }
    return nBits + nBytes * 8;
}

// Wrapping addition: a damaged file must not overflow a signed integer.
int Plus(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b)); }


// The bit widths of the integer coordinates between minint and maxint: all
// three packed together in bitsize bits, or, when a range is wider than 24
// bits, each in bitsizeint[k] bits with bitsize 0. False for a range that is
// empty or wider than 32 bits.
struct RCoordWidths {
    unsigned sizeint[3] = {};
    int bitsizeint[3] = {};
    int bitsize = 0;
};

bool WidthsOf(const std::array<int32_t, 3>& minint, const std::array<int32_t, 3>& maxint, RCoordWidths& out)
{
    for (int k = 0; k < 3; ++k) {
        // Ranges are taken in long long: min −5 and max 5 give 11 values.
        const long long range = static_cast<long long>(maxint[k]) - minint[k] + 1;
        if (range <= 0 || range > 0xffffffffLL) return false;
        out.sizeint[k] = static_cast<unsigned>(range);
    }
    // When any range exceeds 24 bits the three coordinates get separate widths and bitsize stays
    // 0, which the loops test to choose the layout.
    if ((out.sizeint[0] | out.sizeint[1] | out.sizeint[2]) > 0xffffff) {
        for (int k = 0; k < 3; ++k) out.bitsizeint[k] = SizeOfInt(out.sizeint[k]);
    } else {
        out.bitsize = SizeOfInts(3, out.sizeint);
    }
    return true;
}

} // namespace

bool DecompressXtcCoords(const RXtcBlock& block, int natoms, int32_t* out, std::string& why)
{
    RCoordWidths widths;
    // why is set and false returned in one expression.
    if (!WidthsOf(block.minint, block.maxint, widths)) return why = "invalid coordinate range", false;
    const auto& [sizeint, bitsizeint, bitsize] = widths;
    int smallidx = block.smallidx;
    if (smallidx < kFirstIdx || smallidx >= kLastIdx) return why = "invalid small-integer index", false;
    // Differences are stored offset by smallnum, half the current size; smaller is half the size
    // one index lower, ready for a shrink.
    int smaller = kMagicInts[std::max(kFirstIdx, smallidx - 1)] / 2;
    int smallnum = kMagicInts[smallidx] / 2;
    unsigned sizesmall[3] = {static_cast<unsigned>(kMagicInts[smallidx]), static_cast<unsigned>(kMagicInts[smallidx]),
                             static_cast<unsigned>(kMagicInts[smallidx])};

    TBitReader bits(block.bytes, block.nBytes);
    int32_t* write = out;
    int run = 0;
    for (int i = 0; i < natoms;) {
        int thiscoord[3];
        if (bitsize == 0) {
            for (int k = 0; k < 3; ++k) thiscoord[k] = static_cast<int>(bits.Bits(bitsizeint[k]));
        } else {
            bits.Ints(bitsize, sizeint, thiscoord);
        }
        ++i;
        // Values are stored as offsets from minint.
        for (int k = 0; k < 3; ++k) thiscoord[k] = Plus(thiscoord[k], block.minint[k]);
        // The atom just read is the base for the differences of a run that follows.
        int prevcoord[3] = {thiscoord[0], thiscoord[1], thiscoord[2]};
        int isSmaller = 0;
        // A 1 bit brings a 5-bit value holding run and index change: 7 gives run 6 and no change,
        // 8 run 6 and +1, 6 run 6 and −1; a 0 bit keeps the previous run, which is why run lives
        // outside the loop.
        if (bits.Bits(1) == 1) {
            run = static_cast<int>(bits.Bits(5));
            isSmaller = run % 3;
            run -= isSmaller;
            --isSmaller;
        }
        if (bits.Failed()) return why = "the coordinate block is cut short", false;
        if (run > 0) {
            // run counts integers, so run / 3 atoms must still fit in the frame.
            if (i + run / 3 > natoms) return why = "more atoms than the frame holds", false;
            for (int k = 0; k < run; k += 3) {
                bits.Ints(smallidx, sizesmall, thiscoord);
                ++i;
                // Each value is a difference from the previous atom, shifted up by smallnum.
                for (int c = 0; c < 3; ++c) thiscoord[c] = Plus(thiscoord[c], Plus(prevcoord[c], -smallnum));
                if (k == 0) {
                    // The first two atoms of a run are stored swapped (water: O after the first H).
                    std::swap(thiscoord, prevcoord);
                    // The run atom is written before the atom read in full, putting back the order
                    // the writer swapped.
                    write = std::copy(prevcoord, prevcoord + 3, write);
                } else {
                    // Later atoms of the run differ from the one before them.
                    std::copy(thiscoord, thiscoord + 3, prevcoord);
                }
                write = std::copy(thiscoord, thiscoord + 3, write);
            }
        } else {
            write = std::copy(thiscoord, thiscoord + 3, write);
        }
        // The index moves by at most one per group; smaller and smallnum follow it so the next
        // group decodes with the same sizes the writer used.
        smallidx += isSmaller;
        if (smallidx < kFirstIdx || smallidx >= kLastIdx) return why = "invalid small-integer index", false;
        if (isSmaller < 0) {
            smallnum = smaller;
            smaller = smallidx > kFirstIdx ? kMagicInts[smallidx - 1] / 2 : 0;
        } else if (isSmaller > 0) {
            smaller = smallnum;
            smallnum = kMagicInts[smallidx] / 2;
        }
        sizesmall[0] = sizesmall[1] = sizesmall[2] = static_cast<unsigned>(kMagicInts[smallidx]);
        if (bits.Failed()) return why = "the coordinate block is cut short", false;
    }
    return true;
}

namespace {

// The block as a stream of bits, most significant first.
class TBitWriter {
public:
    // 0 to 32 bits.
    void Bits(int nbits, uint64_t value)
    {
        if (nbits <= 0) return;
        // Bits are appended below those already held, most significant first.
        m_acc = (m_acc << nbits) | (value & ((uint64_t{1} << nbits) - 1));
        m_nAcc += nbits;
        while (m_nAcc >= 8) {
            m_nAcc -= 8;
            // Each whole byte is emitted from the top of the accumulator, leaving only the low
            // m_nAcc bits.
            m_bytes.push_back(static_cast<unsigned char>(m_acc >> m_nAcc));
        }
        m_acc &= (uint64_t{1} << m_nAcc) - 1;
    }

    // The counterpart of TBitReader::Ints: three integers as one number,
    // least significant byte first.
    void Ints(int nbits, const unsigned* sizes, const unsigned* nums)
    {
        // The three values become one mixed-radix number in 128 bits and are written least
        // significant byte first, with the last partial byte at the end, as TBitReader::Ints reads
        // them.
        unsigned __int128 packed = (static_cast<unsigned __int128>(nums[0]) * sizes[1] + nums[1]) * sizes[2] + nums[2];
        for (; nbits > 8; nbits -= 8, packed >>= 8) Bits(8, static_cast<uint64_t>(packed & 0xff));
        Bits(nbits, static_cast<uint64_t>(packed));
    }

    std::vector<unsigned char> Finish()
    {
        // A partial last byte is padded with zero bits at the bottom.
        if (m_nAcc > 0) m_bytes.push_back(static_cast<unsigned char>(m_acc << (8 - m_nAcc)));
        m_acc = 0;
        m_nAcc = 0;
        return std::move(m_bytes);
    }

private:
    std::vector<unsigned char> m_bytes;
    uint64_t m_acc = 0;
    int m_nAcc = 0;
};

long long Distance(const int32_t* a, const int32_t* b, int k)
{
    return std::llabs(static_cast<long long>(a[k]) - b[k]);
}

// Strictly closer than limit on each axis.
bool AllCloser(const int32_t* a, const int32_t* b, long long limit)
{
    return Distance(a, b, 0) < limit && Distance(a, b, 1) < limit && Distance(a, b, 2) < limit;
}

} // namespace

// ints must hold 3 × natoms integers and is reordered in place where two atoms are swapped for
// packing.
bool CompressXtcCoords(int32_t* ints, int natoms, RXtcPacked& out, std::string& why)
{
    if (natoms <= 0) return why = "no atoms", false;
    auto& minint = out.minint;
    auto& maxint = out.maxint;
    minint.fill(INT32_MAX);
    maxint.fill(INT32_MIN);
    long long mindiff = LLONG_MAX;
    for (int i = 0; i < natoms; ++i) {
        const int32_t* p = ints + 3 * i;
        for (int k = 0; k < 3; ++k) {
            minint[k] = std::min(minint[k], p[k]);
            maxint[k] = std::max(maxint[k], p[k]);
        }
        // mindiff is the smallest sum of per-axis distances between consecutive atoms.
        if (i > 0) mindiff = std::min(mindiff, Distance(p, p - 3, 0) + Distance(p, p - 3, 1) + Distance(p, p - 3, 2));
    }
    RCoordWidths widths;
    if (!WidthsOf(minint, maxint, widths)) return why = "the coordinates span too wide a range", false;
    const auto& [sizeint, bitsizeint, bitsize] = widths;
    // The smallest step between neighbours sets the first size of the small differences.
    int smallidx = kFirstIdx;
    while (smallidx < kLastIdx - 1 && kMagicInts[smallidx] < mindiff) ++smallidx;
    out.smallidx = smallidx;
    // The index may move only within a window of eight steps ending at maxidx.
    const int maxidx = std::min(kLastIdx - 1, smallidx + 8);
    const int minidx = maxidx - 8;
    const int larger = kMagicInts[maxidx] / 2;
    int smaller = kMagicInts[std::max(kFirstIdx, smallidx - 1)] / 2;
    int smallnum = kMagicInts[smallidx] / 2;
    unsigned sizesmall[3];
    std::fill(sizesmall, sizesmall + 3, static_cast<unsigned>(kMagicInts[smallidx]));

    TBitWriter bits;
    int32_t prevcoord[3] = {};
    // No run length has been written yet, so the first atom always writes its flag and value.
    int prevrun = -1;
    for (int i = 0; i < natoms;) {
        int32_t* thiscoord = ints + 3 * i;
        int isSmaller = 0;
        // A close neighbour lets the sizes grow; otherwise they shrink when the window allows it.
        if (smallidx < maxidx && i >= 1 && AllCloser(thiscoord, prevcoord, larger))
            isSmaller = 1;
        else if (smallidx > minidx)
            isSmaller = -1;
        bool isSmall = false;
        if (i + 1 < natoms && AllCloser(thiscoord, thiscoord + 3, smallnum)) {
            // Water packs better with its oxygen after the first hydrogen.
            std::swap_ranges(thiscoord, thiscoord + 3, thiscoord + 3);
            isSmall = true;
        }
        unsigned offset[3];
        // Offsets from minint are never negative and fit in unsigned.
        for (int k = 0; k < 3; ++k)
            offset[k] = static_cast<unsigned>(static_cast<long long>(thiscoord[k]) - minint[k]);
        if (bitsize == 0) {
            for (int k = 0; k < 3; ++k) bits.Bits(bitsizeint[k], offset[k]);
        } else {
            bits.Ints(bitsize, sizeint, offset);
        }
        std::copy(thiscoord, thiscoord + 3, prevcoord);
        ++i;
        // Without a run there are no small differences to prove a smaller size fits, so no shrink.
        if (!isSmall && isSmaller == -1) isSmaller = 0;
        unsigned small[24];
        int run = 0;
        // A run holds at most 24 integers, eight atoms, which keeps run + isSmaller + 1 within 5
        // bits.
        while (isSmall && run < 24) {
            thiscoord = ints + 3 * i;
            long long squared = 0;
            for (int k = 0; k < 3; ++k) {
                const long long d = static_cast<long long>(thiscoord[k]) - prevcoord[k];
                squared += d * d;
            }
            // A single step of length smaller or more cancels the shrink.
            if (isSmaller == -1 && squared >= static_cast<long long>(smaller) * smaller) isSmaller = 0;
            // Adding smallnum makes each difference non-negative and below the current size.
            for (int k = 0; k < 3; ++k) small[run++] = static_cast<unsigned>(thiscoord[k] - prevcoord[k] + smallnum);
            std::copy(thiscoord, thiscoord + 3, prevcoord);
            ++i;
            isSmall = i < natoms && AllCloser(ints + 3 * i, prevcoord, smallnum);
        }
        // The flag and value are written only when the run length changes or the index moves: run
        // 6 with no change gives 7, as the reader decodes it.
        if (run != prevrun || isSmaller != 0) {
            prevrun = run;
            bits.Bits(1, 1);
            bits.Bits(5, static_cast<unsigned>(run + isSmaller + 1));
        } else {
            bits.Bits(1, 0);
        }
        // smallidx serves as the bit count for the three packed differences, as in the reader.
        for (int k = 0; k < run; k += 3) bits.Ints(smallidx, sizesmall, small + k);
        // Updated in the same way as the reader's index change, so both sides agree on the sizes
        // of the next group.
        if (isSmaller != 0) {
            smallidx += isSmaller;
            if (isSmaller < 0) {
                smallnum = smaller;
                smaller = smallidx > kFirstIdx ? kMagicInts[smallidx - 1] / 2 : 0;
            } else {
                smaller = smallnum;
                smallnum = kMagicInts[smallidx] / 2;
            }
            std::fill(sizesmall, sizesmall + 3, static_cast<unsigned>(kMagicInts[smallidx]));
        }
    }
    out.bytes = bits.Finish();
    return true;
}
