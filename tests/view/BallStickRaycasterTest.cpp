#include "view/BallStickRaycaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

constexpr int kWidth = 160, kHeight = 120;
constexpr double kMiss = std::numeric_limits<double>::infinity();

// Looking down -z at the origin; at zoom 1 the window's height spans 20 angstroms.
TViewProjection Looking(bool perspective, double zoom = 1.0)
{
    const TCamera camera = TCamera::Create({0, 0, 30}, {0, 0, 0}, {0, 1, 0});
    return TViewProjection(camera, zoom, perspective, kWidth, kHeight, {RVector3{0, 0, 0}, 12.0});
}

RVector3 Vec(const std::array<float, 3>& a) { return {a[0], a[1], a[2]}; }

// Item k gets a colour of its own.
RRgba ColorOf(size_t k) { return {static_cast<uint8_t>(k), static_cast<uint8_t>(k >> 8), 1, 255}; }

// Distance along the unit ray to the ball, or infinity.
double BallEntry(const RRay& ray, const RVector3& c, double r)
{
    const RVector3 oc = ray.origin - c;
    const double b = oc * ray.direction, h = b * b - (oc.Norm2() - r * r);
    return h < 0 ? kMiss : -b - std::sqrt(h);
}

// The capsule as the nearest of its cylinder and its two end balls.
double CapsuleEntry(const RRay& ray, const RStickInstance& stick)
{
    const RVector3 a = Vec(stick.from), b = Vec(stick.to);
    const double r = stick.radius;
    double best = std::min(BallEntry(ray, a, r), BallEntry(ray, b, r));
    const RVector3 axis = (b - a).GetNormalized(), oa = ray.origin - a;
    const RVector3 d = ray.direction - axis * (ray.direction * axis), o = oa - axis * (oa * axis);
    const double qa = d.Norm2(), qb = o * d, h = qb * qb - qa * (o.Norm2() - r * r);
    if (qa > 1e-12 && h >= 0) {
        const double t = (-qb - std::sqrt(h)) / qa;
        const double along = (oa + ray.direction * t) * axis;
        if (along > 0 && along < (b - a).Norm()) best = std::min(best, t);
    }
    return best;
}

// The point whose distance from the surface point p is the item's radius:
// a ball's centre or the nearest point of a stick's axis.
RVector3 AxisPoint(const std::vector<RSphereInstance>& balls, const std::vector<RStickInstance>& sticks, size_t k,
                   const RVector3& p)
{
    if (k < balls.size()) return Vec(balls[k].center);
    const RStickInstance& stick = sticks[k - balls.size()];
    const RVector3 a = Vec(stick.from), ab = Vec(stick.to) - a;
    return a + ab * std::clamp((p - a) * ab / ab.Norm2(), 0.0, 1.0);
}

} // namespace

// Every pixel shows what a ray through its centre meets first, at the depth
// it meets it; pixels where two items nearly tie, or a ray grazes one, could
// go either way and are left out.
TEST(BallStickRaycasterTest, EachPixelShowsWhatItsRayMeetsFirst)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-7.0f, 7.0f), radius(0.3f, 1.2f), stickRadius(0.1f, 0.3f);
    std::vector<RSphereInstance> balls;
    std::vector<RStickInstance> sticks;
    for (int i = 0; i < 300; ++i) balls.push_back({{u(rng), u(rng), u(rng)}, radius(rng), ColorOf(balls.size())});
    for (int i = 0; i < 200; ++i) {
        const std::array<float, 3> from{u(rng), u(rng), u(rng)};
        const std::array<float, 3> to{from[0] + u(rng) / 4, from[1] + u(rng) / 4, from[2] + u(rng) / 4};
        sticks.push_back({from, to, stickRadius(rng), 0.0f, ColorOf(balls.size() + sticks.size())});
    }
    for (const bool perspective : {false, true}) {
        SCOPED_TRACE(perspective ? "perspective" : "orthographic");
        const TViewProjection projection = Looking(perspective, 1.3);
        TBallStickRaycaster raycaster;
        raycaster.Draw(projection, kWidth, kHeight, balls, sticks, {});
        const double grazing = 0.01 * projection.AngstromPerPixel(), tie = 1e-4;
        int compared = 0, met = 0;
        for (int j = 0; j < kHeight; ++j)
            for (int i = 0; i < kWidth; ++i) {
                const RRay ray = projection.PixelRay(i + 0.5, kHeight - j - 0.5);
                double first = kMiss, second = kMiss;
                size_t nearest = 0;
                bool unsure = false;
                auto consider = [&](double t, size_t k, double tGrazed) {
                    unsure = unsure || (t == kMiss && tGrazed != kMiss) || (t != kMiss && tGrazed == kMiss);
                    if (t < first) {
                        second = first;
                        first = t;
                        nearest = k;
                    } else second = std::min(second, t);
                };
                for (size_t k = 0; k < balls.size(); ++k) {
                    const RVector3 c = Vec(balls[k].center);
                    consider(BallEntry(ray, c, balls[k].radius), k, BallEntry(ray, c, balls[k].radius + grazing));
                    unsure = unsure || (BallEntry(ray, c, balls[k].radius) != kMiss &&
                                        BallEntry(ray, c, balls[k].radius - grazing) == kMiss);
                }
                for (size_t k = 0; k < sticks.size(); ++k) {
                    RStickInstance wider = sticks[k], thinner = sticks[k];
                    wider.radius += static_cast<float>(grazing);
                    thinner.radius -= static_cast<float>(grazing);
                    consider(CapsuleEntry(ray, sticks[k]), balls.size() + k, CapsuleEntry(ray, wider));
                    unsure = unsure || (CapsuleEntry(ray, sticks[k]) != kMiss && CapsuleEntry(ray, thinner) == kMiss);
                }
                if (unsure || second - first < tie) continue;
                ++compared;
                const size_t at = static_cast<size_t>(j) * kWidth + static_cast<size_t>(i);
                const RRgba shown = raycaster.Colors()[at];
                if (first == kMiss) {
                    ASSERT_EQ(shown[3], 0) << "pixel " << i << "," << j;
                    continue;
                }
                ++met;
                ASSERT_EQ(shown, ColorOf(nearest)) << "pixel " << i << "," << j;
                const double depth = -projection.WorldToView(ray.origin + ray.direction * first).z;
                ASSERT_NEAR(raycaster.Depths()[at], depth, 1e-4 * depth) << "pixel " << i << "," << j;
                // The unit normal in view coordinates, 10 bits a component.
                const RVector3 hit = ray.origin + ray.direction * first;
                const RVector3 normal = (hit - AxisPoint(balls, sticks, nearest, hit)).GetNormalized();
                const double expected[3] = {normal * projection.Right(), normal * projection.Up(),
                                            normal * projection.Back()};
                const uint32_t packed = raycaster.Normals()[at];
                for (int k = 0; k < 3; ++k)
                    ASSERT_NEAR((packed >> (10 * k) & 1023u) / 1023.0 * 2 - 1, expected[k], 3e-3)
                        << "pixel " << i << "," << j;
            }
        EXPECT_GT(compared, kWidth * kHeight * 9 / 10);
        EXPECT_GT(met, compared / 4);
    }
}

// A ball around the eye is not drawn by the card; it must not cover the
// picture either. Nor must what lies off screen or is not a number.
TEST(BallStickRaycasterTest, LeavesOutWhatTheCardLeavesOut)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<RSphereInstance> balls = {
        {{0, 0, 37}, 3.0f, ColorOf(1)}, {{40, 0, 0}, 1.0f, ColorOf(2)}, {{nan, 0, 0}, 1.0f, ColorOf(3)}};
    const std::vector<RStickInstance> sticks = {{{0, nan, 0}, {1, 0, 0}, 0.2f, 0.0f, ColorOf(4)}};
    const std::vector<RLineVertex> lines = {{{0, 0, nan}, ColorOf(5)}, {{1, 1, 0}, ColorOf(5)}};
    TBallStickRaycaster raycaster;
    raycaster.Draw(Looking(true), kWidth, kHeight, balls, sticks, lines);
    for (const RRgba& color : raycaster.Colors()) ASSERT_EQ(color[3], 0);
}

// A line colours one pixel in each column (or row) it crosses, at its depth,
// unless something nearer is there; the card cuts it at the near plane.
TEST(BallStickRaycasterTest, LinesColourOnePixelAlongThemAndGoBehindBalls)
{
    const RRgba red{255, 0, 0, 255}, green{0, 255, 0, 255};
    // Across the window at y = 0.3, at one depth; a ball in front of its middle.
    const std::vector<RLineVertex> lines = {{{-20, 0.3f, 0}, red}, {{20, 0.3f, 0}, red},
                                            // From behind the eye to in front of it, along the line of sight.
                                            {{3, 3, 40}, green}, {{3, 3, -5}, green}};
    const std::vector<RSphereInstance> balls = {{{0, 0, 5}, 1.0f, ColorOf(7)}};
    for (const bool perspective : {false, true}) {
        SCOPED_TRACE(perspective ? "perspective" : "orthographic");
        const TViewProjection projection = Looking(perspective);
        TBallStickRaycaster raycaster;
        raycaster.Draw(projection, kWidth, kHeight, balls, {}, lines);
        const int row = kHeight - 1 - static_cast<int>(std::floor(projection.WorldToPixel({0, 0.3, 0}).y));
        int redPixels = 0, ballPixels = 0;
        for (int i = 0; i < kWidth; ++i) {
            const size_t at = static_cast<size_t>(row) * kWidth + static_cast<size_t>(i);
            const RRgba shown = raycaster.Colors()[at];
            if (shown == ColorOf(7)) {
                ++ballPixels;
                continue;
            }
            ASSERT_EQ(shown, red) << "column " << i;
            ++redPixels;
            EXPECT_NEAR(raycaster.Depths()[at], -projection.WorldToView({0, 0.3, 0}).z, 1e-4);
            EXPECT_EQ(raycaster.Normals()[at] >> 30, 3u);
            // Nothing else in the column.
            for (int j : {row - 1, row + 1}) {
                EXPECT_EQ(raycaster.Colors()[static_cast<size_t>(j) * kWidth + i][3], 0);
            }
        }
        EXPECT_GT(ballPixels, 0);
        EXPECT_EQ(redPixels + ballPixels, kWidth);
        // The green line shows only where it lies in front of the eye.
        int greenPixels = 0;
        for (size_t at = 0; at < raycaster.Colors().size(); ++at) {
            if (raycaster.Colors()[at] != green) continue;
            ++greenPixels;
            EXPECT_GE(raycaster.Depths()[at], projection.Near() * (1 - 1e-6));
        }
        // Seen end on without perspective, it has no length on screen.
        EXPECT_EQ(greenPixels > 0, perspective);
    }
}
