#include "TestMolecule.h"
#include "view/DrawStyle.h"
#include "view/SceneBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

RVector3 ToVector(const std::array<float, 3>& v) { return {v[0], v[1], v[2]}; }

bool Near(const RVector3& a, const RVector3& b) { return a.IsSimilarTo(b, 1e-5); }

RRgba Rgba(const RRGB& c, uint8_t alpha = 255) { return {c.r, c.g, c.b, alpha}; }

TEST(SceneBuilderTest, BallAndStickDrawsEveryAtomAndTheMultipleBondAsTwoSticks)
{
    const TMainModel model = FlatMolecule();
    const TMainViewParam param;
    const RSceneGeometry scene = BuildScene(model, param, false);

    ASSERT_EQ(scene.spheres.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const RSphereInstance& ball = scene.spheres[static_cast<size_t>(i)];
        const RAtom& atom = model.m_Atoms[i];
        EXPECT_TRUE(Near(ToVector(ball.center), atom.GetPosition()));
        EXPECT_FLOAT_EQ(ball.radius, static_cast<float>(BallRadius(atom, DRAW_BS, param)));
        EXPECT_EQ(ball.rgba, Rgba(atom.GetRGB()));
    }
    // C=O as two thinner sticks on either side, then two single sticks.
    ASSERT_EQ(scene.sticks.size(), 4u);
    const float r = 0.125f;
    EXPECT_FLOAT_EQ(scene.sticks[0].offset, -0.75f * r);
    EXPECT_FLOAT_EQ(scene.sticks[1].offset, 0.75f * r);
    EXPECT_FLOAT_EQ(scene.sticks[0].radius, 0.5f * r);
    EXPECT_FLOAT_EQ(scene.sticks[2].offset, 0.0f);
    EXPECT_FLOAT_EQ(scene.sticks[2].radius, r);
    for (const RStickInstance& stick : scene.sticks) EXPECT_EQ(stick.rgba, Rgba(param.m_rgbBond));
    EXPECT_TRUE(scene.lines.empty());
    EXPECT_TRUE(scene.translucentSpheres.empty());

    ASSERT_EQ(scene.pickSpheres.size(), 4u);
    EXPECT_EQ(scene.pickSpheres[2].atom, 2);
    EXPECT_FLOAT_EQ(scene.pickSpheres[2].r, scene.spheres[2].radius);
}

// A stick starts where its rim leaves the ball, so what the ball hides is not drawn.
TEST(SceneBuilderTest, SticksAreCutBackToWhereTheyLeaveTheBalls)
{
    TMainModel model = FlatMolecule();
    TMainViewParam param;
    const RSceneGeometry scene = BuildScene(model, param, false);
    const RVector3 c = model.m_Atoms[0].GetPosition(), h = model.m_Atoms[3].GetPosition();
    const RVector3 along = (h - c).GetNormalized();
    const double r = StickRadius(DRAW_BS, param);
    auto cut = [&](int atom, double reach) {
        const double ball = BallRadius(model.m_Atoms[atom], DRAW_BS, param);
        return std::sqrt(ball * ball - reach * reach);
    };
    EXPECT_TRUE(Near(ToVector(scene.sticks[3].from), c + along * cut(0, r)));
    EXPECT_TRUE(Near(ToVector(scene.sticks[3].to), h - along * cut(3, r)));
    // The outer rim of a double-bond stick is farther from the axis.
    const RVector3 o = model.m_Atoms[1].GetPosition();
    EXPECT_TRUE(Near(ToVector(scene.sticks[0].from), c + (o - c).GetNormalized() * cut(0, 1.25 * r)));

    // Not at a translucent ball, which would show the stick inside it.
    param.m_AtomDrawParams = TGroup<RAtomDrawParam>(4);
    param.m_AtomDrawParams[3].m_bTransluent = true;
    const RSceneGeometry translucent = BuildScene(model, param, false);
    ASSERT_EQ(translucent.translucentSticks.size(), 1u);
    EXPECT_TRUE(Near(ToVector(translucent.translucentSticks[0].to), h));

    // Two balls that overlap hide the whole stick.
    TMainModel close;
    close.m_Atoms.Add(RAtom::Create(6, 0, 0, 0));
    close.m_Atoms.Add(RAtom::Create(6, 0.7, 0, 0));
    close.m_Bonds.Add(RBond::Create(0, 1, BOND_SINGLE));
    EXPECT_TRUE(BuildScene(close, TMainViewParam{}, false).sticks.empty());
}

TEST(SceneBuilderTest, WiresAreHalfBondsInAtomColoursAndLoneAtomsAreCrosses)
{
    TMainModel model = FlatMolecule();
    model.m_Atoms.Add(RAtom::Create(17, 5, 5, 5)); // nothing bonded to it
    TMainViewParam param;
    param.m_eDrawMethod = DRAW_WIRE;
    const RSceneGeometry scene = BuildScene(model, param, false);

    EXPECT_TRUE(scene.spheres.empty());
    EXPECT_TRUE(scene.sticks.empty());
    // The chlorine's cross first (atoms come before bonds), centred on it.
    ASSERT_EQ(scene.lines.size(), 3u * 2 + 3 * 4);
    const RVector3 crossMid = (ToVector(scene.lines[0].position) + ToVector(scene.lines[1].position)) / 2;
    EXPECT_TRUE(Near(crossMid, {5, 5, 5}));
    EXPECT_EQ(scene.lines[0].rgba, Rgba(model.m_Atoms[4].GetRGB()));
    // C=O: carbon half, then oxygen half, meeting in the middle.
    const RVector3 middle = (model.m_Atoms[0].GetPosition() + model.m_Atoms[1].GetPosition()) / 2;
    EXPECT_TRUE(Near(ToVector(scene.lines[6].position), model.m_Atoms[0].GetPosition()));
    EXPECT_TRUE(Near(ToVector(scene.lines[7].position), middle));
    EXPECT_EQ(scene.lines[6].rgba, Rgba(model.m_Atoms[0].GetRGB()));
    EXPECT_TRUE(Near(ToVector(scene.lines[8].position), model.m_Atoms[1].GetPosition()));
    EXPECT_TRUE(Near(ToVector(scene.lines[9].position), middle));
    EXPECT_EQ(scene.lines[8].rgba, Rgba(model.m_Atoms[1].GetRGB()));

    // Clicks still find the atoms, with the slim ball's size.
    ASSERT_EQ(scene.pickSpheres.size(), 5u);
    EXPECT_NEAR(scene.pickSpheres[0].r, 0.136, 1e-6);

    // Asking for wires overrides ball and stick.
    const RSceneGeometry forced = BuildScene(model, TMainViewParam{}, true);
    EXPECT_TRUE(forced.spheres.empty());
    EXPECT_EQ(forced.lines.size(), scene.lines.size());
}

TEST(SceneBuilderTest, HiddenAtomsTakeTheirBondsWithThem)
{
    struct Case {
        const char* name;
        void (*change)(TMainModel&, TMainViewParam&);
        size_t balls, sticks;
    };
    const Case cases[] = {
        {"hydrogens off", [](TMainModel&, TMainViewParam& p) { p.m_bDrawHydrogens = false; }, 3, 3},
        {"atom invisible", [](TMainModel& m, TMainViewParam&) { m.m_Atoms[2].m_visible = false; }, 3, 3},
        {"override invisible",
         [](TMainModel&, TMainViewParam& p) {
             p.m_AtomDrawParams = TGroup<RAtomDrawParam>(4);
             p.m_AtomDrawParams[0].m_bVisible = false;
         },
         3, 0},
        {"overrides of the wrong length are ignored",
         [](TMainModel&, TMainViewParam& p) {
             p.m_AtomDrawParams = TGroup<RAtomDrawParam>(3, RAtomDrawParam{DRAW_WIRE, false, true});
         },
         4, 4},
        {"bond to a missing atom",
         [](TMainModel& m, TMainViewParam&) { m.m_Bonds.Add(RBond::Create(1, 9, BOND_SINGLE)); }, 4, 4},
    };
    for (const Case& c : cases) {
        TMainModel model = FlatMolecule();
        TMainViewParam param;
        c.change(model, param);
        const RSceneGeometry scene = BuildScene(model, param, false);
        EXPECT_EQ(scene.spheres.size(), c.balls) << c.name;
        EXPECT_EQ(scene.sticks.size(), c.sticks) << c.name;
        EXPECT_EQ(scene.pickSpheres.size(), c.balls) << c.name;
    }
}

TEST(SceneBuilderTest, PerAtomOverridesChangeStyleAndTranslucency)
{
    const TMainModel model = FlatMolecule();
    TMainViewParam param;
    param.m_AtomDrawParams = TGroup<RAtomDrawParam>(4);
    param.m_AtomDrawParams[1].m_bTransluent = true;   // oxygen
    param.m_AtomDrawParams[3].m_eDrawMethod = DRAW_WIRE; // hydrogen
    param.m_AtomDrawParams[2].m_eDrawMethod = DRAW_SLIM; // nitrogen
    const RSceneGeometry scene = BuildScene(model, param, false);

    ASSERT_EQ(scene.translucentSpheres.size(), 1u);
    EXPECT_EQ(scene.translucentSpheres[0].rgba[3], param.m_iTransparency);
    ASSERT_EQ(scene.spheres.size(), 2u); // carbon and the slim nitrogen
    EXPECT_NEAR(scene.spheres[1].radius, BallRadius(model.m_Atoms[2], DRAW_SLIM, param), 1e-6);
    // The sticks of the translucent oxygen are translucent too.
    ASSERT_EQ(scene.translucentSticks.size(), 2u);
    EXPECT_EQ(scene.translucentSticks[0].rgba[3], 255 - param.m_iTransparency);
    // C-N: a ball-and-stick half and a slim half; C-H: a stick half and a wire half.
    ASSERT_EQ(scene.sticks.size(), 3u);
    EXPECT_NEAR(scene.sticks[1].radius, StickRadius(DRAW_SLIM, param), 1e-6);
    ASSERT_EQ(scene.lines.size(), 2u);
    EXPECT_EQ(scene.lines[0].rgba, Rgba(model.m_Atoms[3].GetRGB()));
}

TEST(SceneBuilderTest, SpaceFillingDrawsFullBallsWithoutSticks)
{
    TMainViewParam param;
    param.m_bDrawSpaceFill = true;
    const RSceneGeometry scene = BuildScene(FlatMolecule(), param, false);
    EXPECT_TRUE(scene.sticks.empty());
    EXPECT_FLOAT_EQ(scene.spheres[0].radius, 1.7f);
}

TMainModel CubicCrystal()
{
    TMainModel model;
    model.m_Cell.SetLengthAngles(4, 4, 4, 90, 90, 90);
    model.m_Atoms.Add(RAtom::Create(11, 2, 2, 2));
    model.m_Atoms.Add(RAtom::Create(17, 0.5, 2, 2));
    model.m_Atoms.Add(RAtom::Create(17, 3.5, 2, 2));
    // Atom 0 bonded to atom 1 inside the cell and to atom 1 of the next cell along a.
    model.m_Bonds.Add(RBond::Create(0, 1, BOND_SINGLE));
    model.m_Bonds.Add(RBond::Create(2, 1, BOND_SINGLE, 1, 0, 0));
    return model;
}

TEST(SceneBuilderTest, BondToTheNextCellIsTwoHalvesMeetingHalfWay)
{
    const TMainModel model = CubicCrystal();
    const TMainViewParam param;
    const RSceneGeometry scene = BuildScene(model, param, false);
    ASSERT_EQ(scene.sticks.size(), 3u);
    // 3.5 -> 4.5 across the face at x = 4: halves end at x = 4 from each side
    // and start where they leave the chlorine balls.
    const double ball = BallRadius(model.m_Atoms[1], DRAW_BS, param), r = StickRadius(DRAW_BS, param);
    const double cut = std::sqrt(ball * ball - r * r);
    EXPECT_TRUE(Near(ToVector(scene.sticks[1].from), {3.5 + cut, 2, 2}));
    EXPECT_TRUE(Near(ToVector(scene.sticks[1].to), {4, 2, 2}));
    EXPECT_TRUE(Near(ToVector(scene.sticks[2].from), {0.5 - cut, 2, 2}));
    EXPECT_TRUE(Near(ToVector(scene.sticks[2].to), {0, 2, 2}));
    EXPECT_EQ(scene.lines.size(), 24u); // the cell's twelve edges
    EXPECT_TRUE(Near(scene.bounds.center, {2, 2, 2}));
}

TEST(SceneBuilderTest, RepeatedCellsCopyAtomsBondsAndEdges)
{
    const TMainModel model = CubicCrystal();
    TMainViewParam param;
    param.m_nxCounter = 3, param.m_nxCheck = true;
    param.m_nyCounter = 2, param.m_nyCheck = true;
    param.m_nzCounter = 5; // not in use: m_nzCheck is off
    const RSceneGeometry scene = BuildScene(model, param, false);
    EXPECT_EQ(scene.spheres.size(), 3u * 6);
    EXPECT_EQ(scene.sticks.size(), 3u * 6);
    EXPECT_EQ(scene.lines.size(), 24u * 6);
    ASSERT_EQ(scene.pickSpheres.size(), 18u);
    EXPECT_EQ(scene.pickSpheres[17].atom, 2);
    EXPECT_TRUE(Near(scene.pickSpheres[17].Center(), {3.5 + 8, 2 + 4, 2}));
    EXPECT_TRUE(Near(scene.bounds.center, {6, 4, 2}));

    param.m_bDrawCell = false;
    EXPECT_TRUE(BuildScene(model, param, false).lines.empty());
}

TEST(SceneBuilderTest, AtomsOnAFaceShowOnTheOppositeFaceToo)
{
    TMainModel model;
    model.m_Cell.SetLengthAngles(4, 4, 4, 90, 90, 90);
    model.m_Atoms.Add(RAtom::Create(8, 0, 2, 2));   // on a face
    model.m_Atoms.Add(RAtom::Create(8, 0, 0, 2));   // on an edge
    model.m_Atoms.Add(RAtom::Create(8, 1, 2, 2));   // inside
    struct Case {
        const char* name;
        void (*change)(TMainViewParam&);
        size_t opaque, translucent;
    };
    const Case cases[] = {
        {"translucent copies", [](TMainViewParam&) {}, 3, 1 + 3},
        {"opaque copies", [](TMainViewParam& p) { p.m_bBothSidesOpaque = true; }, 3 + 4, 0},
        {"switched off", [](TMainViewParam& p) { p.m_bShowBothSides = false; }, 3, 0},
        {"too many atoms", [](TMainViewParam& p) { p.m_nMaxShowBothSides = 2; }, 3, 0},
        {"repeated cells", [](TMainViewParam& p) { p.m_nxCounter = 2, p.m_nxCheck = true; }, 6, 0},
    };
    for (const Case& c : cases) {
        TMainViewParam param;
        c.change(param);
        const RSceneGeometry scene = BuildScene(model, param, false);
        EXPECT_EQ(scene.spheres.size(), c.opaque) << c.name;
        EXPECT_EQ(scene.translucentSpheres.size(), c.translucent) << c.name;
        EXPECT_EQ(scene.pickSpheres.size(), c.opaque + c.translucent) << c.name;
    }
    const RSceneGeometry scene = BuildScene(model, TMainViewParam{}, false);
    EXPECT_TRUE(Near(ToVector(scene.translucentSpheres[0].center), {4, 2, 2}));
    EXPECT_EQ(scene.pickSpheres[3].atom, 0);
}

TEST(SceneBuilderTest, MarksFollowTheSwitches)
{
    TMainModel model = FlatMolecule();
    model.m_iSelectedAtom = {2, 0, -1, 7}; // 7 does not exist
    model.m_iMultiSelect = TGroup<int>{1, 3};
    struct Case {
        bool drawMark, drawGroup;
        EDrawMark which;
        size_t shells;
    };
    const Case cases[] = {
        {false, false, DRAW_MARK_BOTH, 0},  {true, false, DRAW_MARK_BOTH, 4},  {true, false, DRAW_MARK_MARK, 2},
        {true, false, DRAW_MARK_GROUP, 2}, {false, true, DRAW_MARK_MARK, 2},
    };
    for (const Case& c : cases) {
        TMainViewParam param;
        param.m_bDrawMark = c.drawMark;
        param.m_bDrawGroupSelect = c.drawGroup;
        param.m_eDrawMark = c.which;
        EXPECT_EQ(BuildMarks(model, param, false).size(), c.shells) << c.drawMark << c.drawGroup << int(c.which);
    }
    TMainViewParam param;
    param.m_bDrawMark = true;
    const std::vector<RSphereInstance> shells = BuildMarks(model, param, false);
    // The first mark's shell is around atom 2 and larger than its ball.
    EXPECT_TRUE(Near(ToVector(shells[0].center), model.m_Atoms[2].GetPosition()));
    EXPECT_GT(shells[0].radius, BallRadius(model.m_Atoms[2], DRAW_BS, param));
    EXPECT_LT(shells[0].rgba[3], 255);
    EXPECT_NE(shells[0].rgba, shells[1].rgba);

    // Atoms an edit is about to move are shown whatever the switches say
    // (4 does not exist).
    model.m_iActivated = TGroup<int>{0, 3, 4};
    EXPECT_EQ(BuildMarks(model, TMainViewParam{}, false).size(), 2u);
}

} // namespace

// A vibration's displacements: shaft and head per atom, none for a still
// atom, none at all when the list does not match the atoms.
TEST(SceneBuilderTest, AtomArrowsRunFromEachMovingAtom)
{
    const TMainModel model = FlatMolecule();
    TMainViewParam param;
    const size_t bonds = BuildScene(model, param, false).sticks.size();
    param.m_atomArrows = {{0, 0, 1}, {0, 0, 0}, {0.5, 0, 0}, {0, -2, 0}};
    const RSceneGeometry scene = BuildScene(model, param, false);
    ASSERT_EQ(scene.sticks.size(), bonds + 6);
    const RStickInstance& shaft = scene.sticks[bonds];
    const RStickInstance& head = scene.sticks[bonds + 1];
    EXPECT_TRUE(Near(ToVector(shaft.from), model.m_Atoms[0].GetPosition()));
    EXPECT_TRUE(Near(ToVector(head.to), model.m_Atoms[0].GetPosition() + RVector3{0, 0, 1}));
    EXPECT_TRUE(Near(ToVector(shaft.to), ToVector(head.from)));
    EXPECT_GT(head.radius, shaft.radius);
    EXPECT_TRUE(Near(ToVector(scene.sticks[bonds + 5].to), model.m_Atoms[3].GetPosition() + RVector3{0, -2, 0}));

    param.m_atomArrows.pop_back();
    EXPECT_EQ(BuildScene(model, param, false).sticks.size(), bonds);
}
