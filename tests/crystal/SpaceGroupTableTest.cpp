#include "crystal/HermannMauguin.h"
#include "crystal/InternationalTable.h"

#include <gtest/gtest.h>
#include <spglib.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// An operation as rotation and translation in twelfths, comparable exactly.
using ROpKey = std::tuple<std::vector<int>, std::vector<int>>;

int Twelfths(double t)
{
    const int k = static_cast<int>(std::lround(t * 12)) % 12;
    return k < 0 ? k + 12 : k;
}

std::set<ROpKey> OurOperations(int hall)
{
    std::set<ROpKey> ops;
    for (const RSymOper& op : TInternationalTable::SpaceGroupOfHall(hall)) {
        std::vector<int> rot, trans;
        for (const RFormula* f : {&op.m_FX, &op.m_FY, &op.m_FZ}) {
            rot.insert(rot.end(), {int(f->m_xc), int(f->m_yc), int(f->m_zc)});
            trans.push_back(Twelfths(f->m_wc));
        }
        ops.insert({rot, trans});
    }
    return ops;
}

std::set<ROpKey> SpglibOperations(int hall)
{
    int rotations[192][3][3];
    double translations[192][3];
    const int n = spg_get_symmetry_from_database(rotations, translations, hall);
    std::set<ROpKey> ops;
    for (int k = 0; k < n; ++k) {
        std::vector<int> rot, trans;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) rot.push_back(rotations[k][i][j]);
            trans.push_back(Twelfths(translations[k][i]));
        }
        ops.insert({rot, trans});
    }
    return ops;
}

TEST(SpaceGroupTableTest, EveryHallSettingHasSpglibsOperations)
{
    for (int hall = 1; hall <= 530; ++hall) {
        const SpglibSpacegroupType type = spg_get_spacegroup_type(hall);
        ASSERT_EQ(TInternationalTable::Entry(hall)->number, type.number) << hall;
        const std::set<ROpKey> ours = OurOperations(hall);
        EXPECT_EQ(ours, SpglibOperations(hall)) << "Hall setting " << hall;
        // No operation twice: the centring copies fall on new operations.
        EXPECT_EQ(static_cast<int>(ours.size()), TInternationalTable::SpaceGroupOfHall(hall).GetCount()) << hall;
    }
}

TEST(SpaceGroupTableTest, EveryHallSettingIsReachableBySetting)
{
    std::set<int> reached;
    for (int sg = 1; sg <= 230; ++sg)
        for (int st = 1; st <= TInternationalTable::SettingCount(sg); ++st) {
            const int hall = TInternationalTable::HallNumber(sg, st);
            ASSERT_EQ(TInternationalTable::Entry(hall)->number, sg);
            reached.insert(hall);
        }
    EXPECT_EQ(reached.size(), 530u);
}

TEST(SpaceGroupTableTest, SettingsFollowTheBuildersNumbering)
{
    struct RCase {
        int sg, st;
        const char* choice;
    };
    const RCase cases[] = {{3, 1, "b"},   {3, 2, "c"},  {5, 3, "b3"},  {5, 4, "c1"}, {14, 1, "b1"}, {19, 1, ""},
                           {33, 3, "cab"}, {62, 6, "a-cb"}, {85, 1, "1"}, {85, 2, "2"}, {166, 1, "H"}, {166, 2, "R"},
                           {227, 2, "2"}, {146, 1, "H"}};
    for (const RCase& c : cases)
        EXPECT_EQ(TInternationalTable::Entry(TInternationalTable::HallNumber(c.sg, c.st))->choice, c.choice)
            << c.sg << "/" << c.st;
    EXPECT_EQ(TInternationalTable::SettingCount(14), 9);
    EXPECT_EQ(TInternationalTable::SettingCount(16), 6);
    EXPECT_TRUE(TInternationalTable::SpaceGroup(231, 1).Empty());
    EXPECT_TRUE(TInternationalTable::SpaceGroup(2, 2).Empty());
}

TEST(SpaceGroupTableTest, CentredCubicGroupsHaveAllTheirOperations)
{
    EXPECT_EQ(TInternationalTable::SpaceGroup(225, 1).GetCount(), 192);
    EXPECT_EQ(TInternationalTable::SpaceGroup(229, 1).GetCount(), 96);
    EXPECT_EQ(TInternationalTable::SpaceGroup(1, 1)[0].MakeStr(), "x,y,z");
}

TEST(SpaceGroupTableTest, SymbolsFindGroupAndSetting)
{
    const THM& hm = THM::Instance();
    struct RCase {
        const char* symbol;
        const char* axis;
        int sg, st;
    };
    const RCase cases[] = {{"P 21/c", "b", 14, 1},     {"P 1 21/c 1", "b", 14, 1}, {"P 21/a", "c", 14, 4},
                           {"C 2", "b", 5, 1},         {"A 2", "b", 5, 2},         {"A 2", "c", 5, 4},
                           {"B 2", "c", 5, 5},         {"F d -3 m", "n", 227, 1},  {"F d -3 m :2", "n", 227, 2},
                           {"R -3 m", "n", 166, 1},    {"R -3 m :R", "n", 166, 2}, {"P n m a", "n", 62, 1},
                           {"P 21 21 21", "n", 19, 1}, {"B 1 1 2/n", "c", 15, 5}};
    for (const RCase& c : cases) {
        int sg = 0, st = 0;
        ASSERT_TRUE(hm.SearchSGSt(c.symbol, c.axis, sg, st)) << c.symbol;
        EXPECT_EQ(sg, c.sg) << c.symbol;
        EXPECT_EQ(st, c.st) << c.symbol;
    }
    int sg = 0, st = 0;
    EXPECT_FALSE(hm.SearchSGSt("Q 9", "n", sg, st));
    EXPECT_EQ(sg, 1);
    EXPECT_EQ(st, 1);
    EXPECT_TRUE(hm.SearchSGStLoose("P2_1/c", "b", sg, st));
    EXPECT_EQ(sg, 14);
    EXPECT_TRUE(hm.SearchHall("-P 2ybc", sg, st));
    EXPECT_EQ(sg, 14);
    EXPECT_EQ(hm.SearchCS("F m -3 m"), 7);
    EXPECT_EQ(hm.SearchNum(7, 225, 1), "F m -3 m");
    EXPECT_EQ(hm.SearchNum(7, 225, 9), "none");
}

} // namespace
