#include "TestMolecule.h"
#include "view/ViewScene.h"

#include <gtest/gtest.h>

namespace {

TViewProjection LookDownZ(TViewScene& scene)
{
    return TViewProjection(TCamera::Create({0, 0, 10}, {0, 0, 0}, {0, 1, 0}), 1.0, false, 200, 200, scene.Bounds());
}

TEST(ViewSceneTest, PickingFollowsTheStructureAfterAChange)
{
    TMainModel model = FlatMolecule();
    TMainViewParam param;
    TViewScene scene(param);
    scene.SetModel(&model);
    const uint64_t before = scene.Version();
    const TViewProjection projection = LookDownZ(scene);
    const RVector3 at = projection.WorldToPixel(model.m_Atoms[1].GetPosition());
    EXPECT_EQ(scene.Pick(projection, at.x, at.y), 1);

    model.m_Atoms[1].SetPosition({6, 6, 0});
    scene.StructureChanged();
    EXPECT_GT(scene.Version(), before);
    const TViewProjection moved = LookDownZ(scene);
    const RVector3 old = moved.WorldToPixel({1.25, 0, 0});
    EXPECT_EQ(scene.Pick(moved, old.x, old.y), -1);
    const RVector3 now = moved.WorldToPixel({6, 6, 0});
    EXPECT_EQ(scene.Pick(moved, now.x, now.y), 1);
}

TEST(ViewSceneTest, LargeStructuresAndFastZoomingDrawWires)
{
    TMainModel model = FlatMolecule();
    TMainViewParam param;
    TViewScene scene(param);
    scene.SetModel(&model);
    EXPECT_EQ(scene.Geometry(false).spheres.size(), 4u);
    EXPECT_TRUE(scene.Geometry(true).spheres.empty());
    EXPECT_FALSE(scene.Geometry(true).lines.empty());

    param.m_iMinNumAtomWireModel = 3; // four atoms are now too many for balls
    scene.StructureChanged();
    EXPECT_TRUE(scene.Geometry(false).spheres.empty());
    // Still pickable.
    const TViewProjection projection = LookDownZ(scene);
    const RVector3 at = projection.WorldToPixel(model.m_Atoms[2].GetPosition());
    EXPECT_EQ(scene.Pick(projection, at.x, at.y), 2);
}

TEST(ViewSceneTest, MarksAreRebuiltOnlyWhenAsked)
{
    TMainModel model = FlatMolecule();
    TMainViewParam param;
    param.m_bDrawMark = true;
    TViewScene scene(param);
    scene.SetModel(&model);
    EXPECT_TRUE(scene.Marks().empty());
    model.SetSelectedAtom(2);
    const uint64_t structure = scene.Version();
    scene.MarksChanged();
    EXPECT_EQ(scene.Version(), structure);
    EXPECT_EQ(scene.Marks().size(), 1u);
}

TEST(ViewSceneTest, NoModelDrawsNothing)
{
    TMainViewParam param;
    TViewScene scene(param);
    EXPECT_TRUE(scene.Geometry(false).pickSpheres.empty());
    EXPECT_TRUE(scene.Marks().empty());
    EXPECT_EQ(scene.Pick(LookDownZ(scene), 100, 100), -1);
}

} // namespace
