#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The compressed coordinate block of an XTC frame, as read from the file.
struct RXtcBlock {
    std::array<int32_t, 3> minint{}, maxint{};
    int32_t smallidx = 0;
    const unsigned char* bytes = nullptr;
    size_t nBytes = 0;
};

// Unpacks natoms integer triples (coordinates times the precision) into out
// (3 natoms values). False with why set when the block is inconsistent;
// never reads outside the block.
bool DecompressXtcCoords(const RXtcBlock& block, int natoms, int32_t* out, std::string& why);

// The packed form of natoms integer triples: the block fields plus its bytes.
struct RXtcPacked {
    std::array<int32_t, 3> minint{}, maxint{};
    int32_t smallidx = 0;
    std::vector<unsigned char> bytes;
};

// The reverse of DecompressXtcCoords. ints (3 natoms values) is reordered
// in place where close neighbours are swapped, as the format stores them.
// False with why set when the coordinates span too wide a range.
bool CompressXtcCoords(int32_t* ints, int natoms, RXtcPacked& out, std::string& why);
