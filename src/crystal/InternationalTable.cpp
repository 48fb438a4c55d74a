#include "crystal/InternationalTable.h"
#include "crystal/Bravais.h"

#include <array>
#include <sstream>

namespace {

constexpr const char* kTable[] = {
#include "crystal/SpaceGroupData.inc"
};

constexpr int kHallCount = 530;

std::vector<std::string> Split(const std::string& s, char sep)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep)) parts.push_back(part);
    if (!s.empty() && s.back() == sep) parts.emplace_back();
    return parts;
}

struct RTables {
    std::vector<RSpaceGroupEntry> entries;             // index hall - 1
    std::array<std::vector<int>, 231> settings;        // halls by group, setting order
};

RTables Load()
{
    RTables t;
    for (const char* line : kTable) {
        const std::vector<std::string> f = Split(line, '\t');
        if (f[0] == "H") {
            RSpaceGroupEntry e;
            e.hall = std::stoi(f[1]);
            e.number = std::stoi(f[2]);
            e.choice = f[3];
            e.centring = f[4].front();
            e.hallSymbol = f[5];
            e.shortHM = f[6];
            e.fullHM = f[7];
            e.positions = Split(f[8], ' ');
            t.entries.push_back(std::move(e));
        } else {
            t.settings[static_cast<size_t>(std::stoi(f[1]))].push_back(std::stoi(f[3]));
        }
    }
    return t;
}

const RTables& Tables()
{
    static const RTables tables = Load();
    return tables;
}

} // namespace

const RSpaceGroupEntry* TInternationalTable::Entry(int hall)
{
    if (hall < 1 || hall > kHallCount) return nullptr;
    return &Tables().entries[static_cast<size_t>(hall - 1)];
}

int TInternationalTable::SettingCount(int iSG)
{
    if (iSG < 1 || iSG > 230) return 0;
    return static_cast<int>(Tables().settings[static_cast<size_t>(iSG)].size());
}

int TInternationalTable::HallNumber(int iSG, int iSt)
{
    if (iSt < 1 || iSt > SettingCount(iSG)) return 0;
    return Tables().settings[static_cast<size_t>(iSG)][static_cast<size_t>(iSt - 1)];
}

TGroup<RSymOper> TInternationalTable::SpaceGroupOfHall(int hall)
{
    const RSpaceGroupEntry* e = Entry(hall);
    if (!e) return {};
    return TBravais::Bravais(TBravais::ShiftFromLetter(e->centring), e->positions);
}

TGroup<RSymOper> TInternationalTable::SpaceGroup(int iSG, int iSt) { return SpaceGroupOfHall(HallNumber(iSG, iSt)); }

int TInternationalTable::CrystalSystem(int iSG)
{
    static constexpr std::array<int, 7> kLast{2, 15, 74, 142, 167, 194, 230};
    for (size_t i = 0; i < kLast.size(); ++i)
        if (iSG >= 1 && iSG <= kLast[i]) return static_cast<int>(i) + 1;
    return 0;
}
