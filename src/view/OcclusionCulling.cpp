#include "view/OcclusionCulling.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Window depths closer than this fraction of the depth range may compare equal on the card.
constexpr double kDepthResolution = 1.0 / (1 << 20);
// Front to back in slabs of depth, by patches of the image within a slab.
constexpr size_t kMaxSlabs = 64;
constexpr int kPatchPixels = 32;

// Pixels (i, j) of a width x height image whose centres lie within radius of
// the segment (x0, y0)-(x1, y1). visit returns false to stop; then so does this.
template <class Visit>
bool ForEachPixelInCapsule(float x0, float y0, float x1, float y1, float radius, int width, int height, Visit&& visit)
{
    int i0, i1, j0, j1;
    PixelRange(std::min(x0, x1) - radius, std::max(x0, x1) + radius, width, i0, i1);
    PixelRange(std::min(y0, y1) - radius, std::max(y0, y1) + radius, height, j0, j1);
    const float dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
    const float perLength2 = length2 > 0.0f ? 1.0f / length2 : 0.0f;
    for (int j = j0; j <= j1; ++j) {
        const float py = j + 0.5f - y0;
        for (int i = i0; i <= i1; ++i) {
            const float px = i + 0.5f - x0;
            const float t = std::clamp((px * dx + py * dy) * perLength2, 0.0f, 1.0f);
            const float ex = px - t * dx, ey = py - t * dy;
            if (ex * ex + ey * ey <= radius * radius && !visit(i, j)) return false;
        }
    }
    return true;
}

} // namespace

void TOcclusionCulling::Prepare(const TViewProjection& projection, int width, int height)
{
    m_map.Set(projection, width, height);
    m_width = m_map.Width();
    m_height = m_map.Height();
    m_depth.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), std::numeric_limits<float>::infinity());
}

float TOcclusionCulling::HiddenBelow(double depth) const
{
    // Window depth is linear in the distance without perspective, in its inverse with it.
    const double range = m_map.Far() - m_map.Near();
    const double step = m_map.IsPerspective() ? range * depth * depth / (m_map.Far() * m_map.Near()) : range;
    return static_cast<float>(depth - step * kDepthResolution - ViewError(0.0, 0.0, depth, 0.0));
}

bool TOcclusionCulling::Project(const RSphereInstance& ball, RBallOnScreen& screen) const
{
    const TScreenMapping::RViewPoint c = m_map.ToView(ball.center);
    // Not a number: left to the card, like balls it leaves out.
    if (!std::isfinite(c.depth) || !m_map.Outline(c, ball.radius, screen.x, screen.y, screen.outline)) return false;
    screen.hiddenBelow = HiddenBelow(c.depth - ball.radius);
    // The cross-section is a disk of the ball's radius at the centre's depth.
    const double perPlaneUnit = m_map.IsPerspective() ? 1.0 / c.depth : 1.0;
    const double disk = (ball.radius - ViewError(c.x, c.y, c.depth, ball.radius)) * perPlaneUnit;
    m_map.ToPixel(c, screen.diskX, screen.diskY);
    screen.diskRadius =
        static_cast<float>(std::max(disk * std::min(m_map.ScaleX(), m_map.ScaleY()) - kCardPixelMargin, 0.0));
    screen.depth = static_cast<float>(c.depth);
    return true;
}

bool TOcclusionCulling::Project(const RStickInstance& stick, RStickOnScreen& screen) const
{
    // The sideways offset of a multiple bond's stick stays within this reach of its axis.
    const double reach = stick.radius + std::fabs(stick.offset);
    const TScreenMapping::RViewPoint a = m_map.ToView(stick.from), b = m_map.ToView(stick.to);
    float ra, rb;
    if (!std::isfinite(a.depth) || !std::isfinite(b.depth) || !m_map.Outline(a, reach, screen.x0, screen.y0, ra) ||
        !m_map.Outline(b, reach, screen.x1, screen.y1, rb))
        return false;
    // A capsule's outline is the hull of its end balls' outlines.
    screen.outline = std::max(ra, rb);
    screen.hiddenBelow = HiddenBelow(std::min(a.depth, b.depth) - reach);
    return true;
}

void TOcclusionCulling::SortFrontToBack()
{
    // Into slabs of depth, near enough to sorted for covering; within a slab
    // by patch of the image, so that the depth values at hand stay in the cache.
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    for (const RBallOnScreen& ball : m_screen) {
        lo = std::min(lo, ball.hiddenBelow);
        hi = std::max(hi, ball.hiddenBelow);
    }
    const size_t slabs = std::clamp<size_t>(m_screen.size(), 1, kMaxSlabs);
    const float perDepth = hi > lo ? static_cast<float>(slabs - 1) / (hi - lo) : 0.0f;
    const int patchesWide = m_width / kPatchPixels + 1, patchesHigh = m_height / kPatchPixels + 1;
    const size_t patches = static_cast<size_t>(patchesWide) * static_cast<size_t>(patchesHigh);
    auto bucketOf = [&](const RBallOnScreen& ball) {
        const int px = static_cast<int>(std::clamp(ball.x, 0.0f, static_cast<float>(m_width))) / kPatchPixels;
        const int py = static_cast<int>(std::clamp(ball.y, 0.0f, static_cast<float>(m_height))) / kPatchPixels;
        const auto slab = static_cast<size_t>((ball.hiddenBelow - lo) * perDepth);
        return slab * patches + static_cast<size_t>(py) * static_cast<size_t>(patchesWide) + static_cast<size_t>(px);
    };
    std::vector<uint32_t> start(slabs * patches + 1, 0);
    for (const RBallOnScreen& ball : m_screen) ++start[bucketOf(ball) + 1];
    for (size_t k = 0; k + 1 < start.size(); ++k) start[k + 1] += start[k];
    m_sorted.resize(m_screen.size());
    for (const RBallOnScreen& ball : m_screen) m_sorted[start[bucketOf(ball)]++] = ball;
}

bool TOcclusionCulling::Hidden(const RBallOnScreen& ball) const
{
    return ForEachRowInCircle(ball.x, ball.y, ball.outline, m_width, 0, m_height - 1, [&](int j, int i0, int i1) {
        for (int i = i0; i <= i1; ++i)
            if (m_depth[Pixel(i, j)] >= ball.hiddenBelow) return false;
        return true;
    });
}

bool TOcclusionCulling::Hidden(const RStickOnScreen& stick) const
{
    return ForEachPixelInCapsule(stick.x0, stick.y0, stick.x1, stick.y1, stick.outline, m_width, m_height,
                                 [&](int i, int j) { return m_depth[Pixel(i, j)] < stick.hiddenBelow; });
}

void TOcclusionCulling::Cover(const RBallOnScreen& ball)
{
    if (ball.diskRadius <= 0.0f) return;
    ForEachRowInCircle(ball.diskX, ball.diskY, ball.diskRadius, m_width, 0, m_height - 1, [&](int j, int i0, int i1) {
        for (int i = i0; i <= i1; ++i) m_depth[Pixel(i, j)] = std::min(m_depth[Pixel(i, j)], ball.depth);
        return true;
    });
}

void TOcclusionCulling::Cull(const TViewProjection& projection, int width, int height,
                             const std::vector<RSphereInstance>& balls, const std::vector<RStickInstance>& sticks)
{
    if (balls.empty()) { // nothing hides anything
        m_balls.clear();
        m_sticks = sticks;
        return;
    }
    Prepare(projection, width, height);
    // Balls the card leaves out are kept: they cover nothing and cost nothing.
    m_keep.assign(balls.size(), 1);
    m_screen.clear();
    for (size_t i = 0; i < balls.size(); ++i) {
        RBallOnScreen screen;
        if (!Project(balls[i], screen)) continue;
        screen.index = static_cast<uint32_t>(i);
        m_screen.push_back(screen);
    }
    SortFrontToBack();
    for (const RBallOnScreen& ball : m_sorted) {
        m_keep[ball.index] = !Hidden(ball);
        if (m_keep[ball.index]) Cover(ball);
    }
    m_balls.clear();
    for (size_t i = 0; i < balls.size(); ++i)
        if (m_keep[i]) m_balls.push_back(balls[i]);

    m_sticks.clear();
    RStickOnScreen screen;
    for (const RStickInstance& stick : sticks)
        if (!Project(stick, screen) || !Hidden(screen)) m_sticks.push_back(stick);
}
