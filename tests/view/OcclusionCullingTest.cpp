#include "view/OcclusionCulling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>

namespace {

constexpr int kWidth = 160, kHeight = 120;

RSphereInstance Ball(float x, float y, float z, float r) { return {{x, y, z}, r, {255, 0, 0, 255}}; }

RStickInstance Stick(const std::array<float, 3>& from, const std::array<float, 3>& to, float r, float offset = 0.0f)
{
    return {from, to, r, offset, {200, 200, 200, 255}};
}

// Looking down -z at the origin; at zoom 1 the window's height spans 20 angstroms.
TViewProjection Looking(bool perspective, double zoom = 1.0)
{
    const TCamera camera = TCamera::Create({0, 0, 30}, {0, 0, 0}, {0, 1, 0});
    return TViewProjection(camera, zoom, perspective, kWidth, kHeight, {RVector3{0, 0, 0}, 12.0});
}

bool Same(const RSphereInstance& a, const RSphereInstance& b) { return a.center == b.center && a.radius == b.radius; }

bool Kept(const TOcclusionCulling& culling, const RSphereInstance& ball)
{
    for (const RSphereInstance& kept : culling.Balls())
        if (Same(kept, ball)) return true;
    return false;
}

// Distance along the ray to the ball's front surface, or infinity.
double Entry(const RRay& ray, const RSphereInstance& ball)
{
    const RVector3 oc = ray.origin - RVector3{ball.center[0], ball.center[1], ball.center[2]};
    const double b = oc * ray.direction;
    const double h = b * b - (oc.Norm2() - double{ball.radius} * ball.radius);
    return h < 0 ? std::numeric_limits<double>::infinity() : -b - std::sqrt(h);
}

} // namespace

TEST(OcclusionCullingTest, DropsABallOnlyWhenNearerBallsHideAllOfIt)
{
    struct Case {
        const char* name;
        RSphereInstance back;
        bool hidden;
    };
    // In front: a ball of radius 2 at the origin.
    const RSphereInstance front = Ball(0, 0, 0, 2);
    const Case cases[] = {
        {"small, right behind", Ball(0, 0, -3, 1), true},
        {"peeks out at the side", Ball(1.5f, 0, -3, 1), false},
        {"larger than the front one", Ball(0, 0, -5, 2.5f), false},
        {"nearest point in front of the cross-section", Ball(0, 0, -1, 1.2f), false},
        {"in front", Ball(0, 0, 3, 1), false},
    };
    for (const bool perspective : {false, true}) {
        for (const Case& c : cases) {
            for (const bool frontFirst : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + (perspective ? ", perspective" : "") +
                             (frontFirst ? "" : ", listed first"));
                TOcclusionCulling culling;
                const std::vector<RSphereInstance> balls = frontFirst ? std::vector{front, c.back}
                                                                      : std::vector{c.back, front};
                culling.Cull(Looking(perspective), kWidth, kHeight, balls, {});
                EXPECT_TRUE(Kept(culling, front) || c.name == std::string("in front"));
                EXPECT_EQ(Kept(culling, c.back), !c.hidden);
            }
        }
    }
}

TEST(OcclusionCullingTest, SticksBehindABallAreDroppedAndOthersKeptInOrder)
{
    const RSphereInstance front = Ball(0, 0, 0, 2);
    const RStickInstance behind = Stick({-1, 0, -3}, {1, 0, -3}, 0.3f);
    const RStickInstance longer = Stick({-1, 0, -3}, {3, 0, -3}, 0.3f);
    const RStickInstance across = Stick({0, -1, -3}, {0, 1, 1}, 0.3f);
    // The side sticks of a multiple bond stand off the axis.
    const RStickInstance offset = Stick({-1, 0, -3}, {1, 0, -3}, 0.3f, 1.9f);
    for (const bool perspective : {false, true}) {
        SCOPED_TRACE(perspective ? "perspective" : "orthographic");
        TOcclusionCulling culling;
        culling.Cull(Looking(perspective), kWidth, kHeight, {front}, {longer, behind, across, offset});
        ASSERT_EQ(culling.Sticks().size(), size_t{3});
        EXPECT_EQ(culling.Sticks()[0].to, longer.to);
        EXPECT_EQ(culling.Sticks()[1].to, across.to);
        EXPECT_EQ(culling.Sticks()[2].offset, offset.offset);
    }
}

TEST(OcclusionCullingTest, DropsWhatLiesOutsideTheImageAndKeepsWhatTheCardLeavesOut)
{
    TOcclusionCulling culling;
    const RSphereInstance outside = Ball(40, 0, 0, 1);
    const RSphereInstance atTheEdge = Ball(13.8f, 0, 0, 1); // the window reaches x = 13.33
    culling.Cull(Looking(false), kWidth, kHeight, {outside, atTheEdge}, {Stick({40, 0, 0}, {42, 0, 0}, 0.3f)});
    EXPECT_FALSE(Kept(culling, outside));
    EXPECT_TRUE(Kept(culling, atTheEdge));
    EXPECT_TRUE(culling.Sticks().empty());

    // In perspective, a ball around the eye (37.3 from the origin at zoom 1) is
    // not drawn; it must hide nothing.
    const RSphereInstance aroundTheEye = Ball(0, 0, 37, 3);
    const RSphereInstance behindIt = Ball(0, 0, 0, 0.5f);
    culling.Cull(Looking(true), kWidth, kHeight, {aroundTheEye, behindIt}, {});
    EXPECT_TRUE(Kept(culling, behindIt));

    // Positions that are not numbers are left to the card as well.
    const RSphereInstance nowhere = Ball(std::numeric_limits<float>::quiet_NaN(), 0, 0, 1);
    culling.Cull(Looking(false), kWidth, kHeight, {nowhere, atTheEdge}, {});
    EXPECT_EQ(culling.Balls().size(), size_t{2});
}

// Whatever ball is nearest under some pixel centre must be kept.
TEST(OcclusionCullingTest, KeepsEveryBallThatShowsInADenseBox)
{
    struct Case {
        bool perspective;
        double zoom;
        float radius;
    };
    const Case cases[] = {{false, 1.0, 0.35f}, {false, 0.5, 0.3f}, {true, 1.0, 0.4f}, {false, 1.5, 0.9f}};
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.perspective ? "perspective" : "orthographic") << " zoom " << c.zoom);
        std::uniform_real_distribution<float> u(-10.0f, 10.0f), r(0.5f * c.radius, c.radius);
        std::vector<RSphereInstance> balls;
        for (int i = 0; i < 6000; ++i) balls.push_back(Ball(u(rng), u(rng), u(rng), r(rng)));
        const TViewProjection projection = Looking(c.perspective, c.zoom);
        TOcclusionCulling culling;
        culling.Cull(projection, kWidth, kHeight, balls, {});
        EXPECT_LT(culling.Balls().size(), balls.size() * 3 / 4); // it does cull

        std::set<size_t> shown;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const RRay ray = projection.PixelRay(x + 0.5, y + 0.5);
                double best = std::numeric_limits<double>::infinity();
                size_t nearest = balls.size();
                for (size_t i = 0; i < balls.size(); ++i) {
                    const double t = Entry(ray, balls[i]);
                    if (t < best) {
                        best = t;
                        nearest = i;
                    }
                }
                if (nearest < balls.size()) shown.insert(nearest);
            }
        for (size_t i : shown) EXPECT_TRUE(Kept(culling, balls[i])) << "ball " << i;
    }
}
