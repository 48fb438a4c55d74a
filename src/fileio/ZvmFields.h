#pragma once
#include "fileio/ZvXml.h"

#include <array>
#include <string_view>

// Names and numbering that the native structure file's elements share.

inline constexpr std::array<std::string_view, 6> kZvmBondTypeNames{"Unknown",   "Single", "Double",
                                                                   "Triple", "Conjugate", "Red"};

// Position of name in names; 0 (the first) when it is not there.
template <size_t N>
int IndexOfName(const std::array<std::string_view, N>& names, std::string_view name)
{
    for (size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<int>(i);
    return 0;
}

// The 0-based index of a 1-based "ID"; -1 unless it addresses one of count items.
inline int IndexFromId(std::string_view id, int count)
{
    const long long index = XmlToInt(id) - 1;
    return index >= 0 && index < count ? static_cast<int>(index) : -1;
}

inline int XmlToInt32(std::string_view text) { return static_cast<int>(XmlToInt(text)); }
