/*
 * Tests the parsing of symmetry-operation text into per-axis coefficients and a fractional
 * translation, the refusal of malformed formulas, and the round trip back through MakeStr. Shift
 * then checks that an added translation is reduced modulo one, and TBravais::Bravais checks that
 * each centring translation adds a copy of every listed operation.
 */
#include "crystal/Bravais.h"
#include "crystal/SymOper.h"

#include <gtest/gtest.h>

namespace {

TEST(SymOperTest, FormulaReadsCoefficientsAndTranslation)
{
    struct RCase {
        const char* text;
        double xc, yc, zc, wc;
    };
    // Each case gives the x, y and z coefficients and the constant term, so a translation written
    // first ("1/2-x") or negative ("-y-1/3") reads the same as one written last.
    const RCase cases[] = {{"-x+1/2", -1, 0, 0, 0.5}, {"x-y", 1, -1, 0, 0}, {"y-x", -1, 1, 0, 0},
                           {"z+3/4", 0, 0, 1, 0.75}, {"1/2-x", -1, 0, 0, 0.5}, {"-y-1/3", 0, -1, 0, -1.0 / 3}};
    for (const RCase& c : cases) {
        RFormula f;
        ASSERT_TRUE(f.Read(c.text)) << c.text;
        EXPECT_EQ(f.m_xc, c.xc) << c.text;
        EXPECT_EQ(f.m_yc, c.yc) << c.text;
        EXPECT_EQ(f.m_zc, c.zc) << c.text;
        EXPECT_DOUBLE_EQ(f.m_wc, c.wc) << c.text;
    }
}

TEST(SymOperTest, MalformedFormulasAreRefused)
{
    // The empty string, a bare translation and a doubled letter are refused along with bad
    // coefficients and fractions, so Read needs at least one usable coordinate term.
    for (const char* text : {"2x", "x/", "/2+x", "x+1/0", "x+12/5", "x*y", "", "1/2", "xx"}) {
        RFormula f;
        EXPECT_FALSE(f.Read(text)) << text;
    }
}

TEST(SymOperTest, TextRoundTrips)
{
    for (const char* text : {"-x+1/2", "x-y", "-y+x+2/3", "z"}) {
        RFormula f;
        ASSERT_TRUE(f.Read(text));
        RFormula g;
        // Reading MakeStr's output must give a formula that prints identically, so the writer only
        // emits text the reader accepts.
        ASSERT_TRUE(g.Read(f.MakeStr()));
        EXPECT_EQ(g.MakeStr(), f.MakeStr());
    }
    RFormula f;
    f.Read("-x+1/2");
    EXPECT_EQ(f.MakeStr(), "-x+1/2");
    RSymOper op;
    // Surrounding quotes, upper-case letters and blanks are accepted, and MakeStr gives them back
    // in lower case without spaces; three comma-separated parts are required, so "x,y" fails.
    ASSERT_TRUE(op.Read("'-X+1/2, y ,Z'"));
    EXPECT_EQ(op.MakeStr(), "-x+1/2,y,z");
    EXPECT_FALSE(op.Read("x,y"));
}

TEST(SymOperTest, ShiftAddsAndReducesTheTranslation)
{
    RFormula f;
    f.Read("x+1/2");
    // 1/2 + 1/2 = 1 reduces to 0 and leaves "x"; then -1/4 + 1/2 = 1/4, and 2/3 + 2/3 = 4/3
    // reduces to 1/3.
    f.Shift(1, 2);
    EXPECT_EQ(f.MakeStr(), "x");
    f.Read("x-1/4");
    f.Shift(1, 2);
    EXPECT_EQ(f.MakeStr(), "x+1/4");
    f.Read("x+2/3");
    f.Shift(2, 3);
    EXPECT_EQ(f.MakeStr(), "x+1/3");
}

TEST(SymOperTest, BravaisAppendsCentringCopiesOfTheListedOperations)
{
    // F centring has four translations, so two operations give 8; index 2 is the identity under
    // (0,1/2,1/2) and index 5 is the second operation under (1/2,1/2,0), so copies are grouped by
    // translation. The "1:" and "2:" prefixes are accepted. R centring gives 3 copies of one
    // operation.
    const TGroup<RSymOper> ops = TBravais::Bravais(SHIFT_F, {"1:   x,      y,      z", "2:  -x,     -y,      z"});
    ASSERT_EQ(ops.GetCount(), 8);
    EXPECT_EQ(ops[2].MakeStr(), "x,y+1/2,z+1/2");
    EXPECT_EQ(ops[5].MakeStr(), "-x+1/2,-y+1/2,z");
    EXPECT_EQ(TBravais::Bravais(SHIFT_R, {"x,y,z"}).GetCount(), 3);
}

} // namespace
