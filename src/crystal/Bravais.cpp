#include "crystal/Bravais.h"

#include <array>

namespace {

struct RCentring {
    int x1, x2, y1, y2, z1, z2;
};

std::vector<RCentring> Centrings(ESHIFT s)
{
    switch (s) {
    case SHIFT_A: return {{0, 1, 1, 2, 1, 2}};
    case SHIFT_B: return {{1, 2, 0, 1, 1, 2}};
    case SHIFT_C: return {{1, 2, 1, 2, 0, 1}};
    case SHIFT_I: return {{1, 2, 1, 2, 1, 2}};
    case SHIFT_F: return {{0, 1, 1, 2, 1, 2}, {1, 2, 1, 2, 0, 1}, {1, 2, 0, 1, 1, 2}};
    case SHIFT_R: return {{2, 3, 1, 3, 1, 3}, {1, 3, 2, 3, 2, 3}};
    default: return {};
    }
}

} // namespace

TGroup<RSymOper> TBravais::Bravais(ESHIFT s, const std::vector<std::string>& slsym)
{
    TGroup<RSymOper> ops;
    for (const std::string& line : slsym) {
        const size_t colon = line.find(':');
        RSymOper op;
        op.Read(colon == std::string::npos ? line : line.substr(colon + 1));
        ops.Add(op);
    }
    const int n = ops.GetCount();
    for (const RCentring& c : Centrings(s)) {
        for (int i = 0; i < n; ++i) {
            RSymOper op = ops[i];
            op.Shift(c.x1, c.x2, c.y1, c.y2, c.z1, c.z2);
            ops.Add(op);
        }
    }
    return ops;
}

ESHIFT TBravais::ShiftFromLetter(char letter)
{
    static constexpr std::array<char, 7> kLetters{'P', 'A', 'B', 'C', 'I', 'F', 'R'};
    for (size_t i = 0; i < kLetters.size(); ++i)
        if (kLetters[i] == letter) return static_cast<ESHIFT>(i);
    return SHIFT_P;
}
