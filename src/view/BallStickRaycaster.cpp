#include "view/BallStickRaycaster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace {

constexpr int kBandRows = 16;
constexpr size_t kMaxSlabs = 1024;
constexpr uint32_t kBall = 0xffffffffu;
constexpr double kMiss = std::numeric_limits<double>::infinity();
constexpr float kFar = std::numeric_limits<float>::infinity();

using RVec = std::array<double, 3>;

double Dot(const RVec& a, const RVec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
RVec Minus(const RVec& a, const RVec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
RVec Along(const RVec& o, const RVec& d, double t) { return {o[0] + t * d[0], o[1] + t * d[1], o[2] + t * d[2]}; }

// Entry parameter of the line o + t d into the ball, or infinity.
double BallEntry(const RVec& o, const RVec& d, const RVec& c, double r)
{
    const RVec oc = Minus(o, c);
    const double a = Dot(d, d), b = Dot(oc, d);
    const double h = b * b - a * (Dot(oc, oc) - r * r);
    return h < 0.0 ? kMiss : (-b - std::sqrt(h)) / a;
}

// Below every depth of the item, whatever the rounding to float.
float LowerBound(double depth) { return std::nextafter(static_cast<float>(depth), -kFar); }

unsigned ThreadCount() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

} // namespace

TBallStickRaycaster::RPixelRay TBallStickRaycaster::Ray(int i, int j) const
{
    // The direction's z is -1 either way, so t is the depth reached.
    const double x = m_planeX[i], y = m_planeY[j];
    if (m_map.IsPerspective()) return {{0.0, 0.0, 0.0}, {x, y, -1.0}};
    return {{x, y, 0.0}, {0.0, 0.0, -1.0}};
}

double TBallStickRaycaster::Hit(const RPixelRay& ray, const RStick& stick, double r)
{
    // A capsule: the cylinder between its ends, capped by two balls.
    const RVec& d = ray.direction;
    const RVec ba = Minus(stick.to, stick.from), oa = Minus(ray.origin, stick.from);
    const double baba = Dot(ba, ba), bard = Dot(ba, d), baoa = Dot(ba, oa), dd = Dot(d, d);
    double best = kMiss;
    const double a = baba * dd - bard * bard;
    if (a > 1e-8 * baba * dd) {
        const double b = baba * Dot(oa, d) - baoa * bard;
        const double c = baba * Dot(oa, oa) - baoa * baoa - r * r * baba;
        const double h = b * b - a * c;
        if (h >= 0.0) {
            const double t = (-b - std::sqrt(h)) / a;
            const double y = baoa + t * bard;
            if (y > 0.0 && y < baba) best = t;
        }
    }
    return std::min({best, BallEntry(ray.origin, d, stick.from, r), BallEntry(ray.origin, d, stick.to, r)});
}

void TBallStickRaycaster::Project(const std::vector<RSphereInstance>& balls, const std::vector<RStickInstance>& sticks)
{
    const int height = m_map.Height(), width = m_map.Width();
    // Rows of pixels whose centres the outline reaches; false when it reaches none.
    auto reach = [&](float xLo, float xHi, float yLo, float yHi, RItem& item) {
        int i0, i1;
        PixelRange(xLo, xHi, width, i0, i1);
        PixelRange(yLo, yHi, height, item.rows[0], item.rows[1]);
        return i0 <= i1 && item.rows[0] <= item.rows[1];
    };
    m_sticks.clear();
    m_items.clear();
    for (const RSphereInstance& ball : balls) {
        const TScreenMapping::RViewPoint c = m_map.ToView(ball.center);
        const double r = ball.radius;
        RItem item{{c.x, c.y, -c.depth}, c.x * c.x + c.y * c.y + c.depth * c.depth - r * r, r,
                   LowerBound(c.depth - r), 0, 0, 0, {0, 0}, kBall, ball.rgba};
        // The card leaves out balls that reach the eye.
        if (!m_map.Outline(c, r, item.x, item.y, item.outline) ||
            !reach(item.x - item.outline, item.x + item.outline, item.y - item.outline, item.y + item.outline, item))
            continue;
        m_items.push_back(item);
    }
    const bool perspective = m_map.IsPerspective();
    for (const RStickInstance& stick : sticks) {
        TScreenMapping::RViewPoint a = m_map.ToView(stick.from), b = m_map.ToView(stick.to);
        if (stick.offset != 0.0f) {
            // Sideways, across the stick and the line of sight, as the card moves it.
            const RVec ab{b.x - a.x, b.y - a.y, a.depth - b.depth};
            const RVec sight = perspective ? RVec{-(a.x + b.x) / 2, -(a.y + b.y) / 2, (a.depth + b.depth) / 2}
                                           : RVec{0.0, 0.0, 1.0};
            const RVec side{ab[1] * sight[2] - ab[2] * sight[1], ab[2] * sight[0] - ab[0] * sight[2],
                            ab[0] * sight[1] - ab[1] * sight[0]};
            const double length = std::sqrt(Dot(side, side));
            if (length > 1e-8) {
                const double s = stick.offset / length;
                for (TScreenMapping::RViewPoint* end : {&a, &b}) {
                    end->x += side[0] * s;
                    end->y += side[1] * s;
                    end->depth -= side[2] * s;
                }
            }
        }
        RStick view{{a.x, a.y, -a.depth}, {b.x, b.y, -b.depth}, 0, 0, 0, 0, 0};
        float ra, rb;
        if (!m_map.Outline(a, stick.radius, view.x0, view.y0, ra) ||
            !m_map.Outline(b, stick.radius, view.x1, view.y1, rb))
            continue;
        view.outline = std::max(ra, rb);
        RItem item{{}, 0.0, stick.radius, LowerBound(std::min(a.depth, b.depth) - stick.radius), 0, 0, 0, {0, 0},
                   static_cast<uint32_t>(m_sticks.size()), stick.rgba};
        if (!reach(std::min(view.x0, view.x1) - view.outline, std::max(view.x0, view.x1) + view.outline,
                   std::min(view.y0, view.y1) - view.outline, std::max(view.y0, view.y1) + view.outline, item))
            continue;
        m_sticks.push_back(view);
        m_items.push_back(item);
    }
}

void TBallStickRaycaster::SortFrontToBack()
{
    float lo = kFar, hi = -kFar;
    for (const RItem& item : m_items) {
        lo = std::min(lo, item.nearest);
        hi = std::max(hi, item.nearest);
    }
    const size_t slabs = std::clamp<size_t>(m_items.size(), 1, kMaxSlabs);
    const float perDepth = hi > lo ? static_cast<float>(slabs - 1) / (hi - lo) : 0.0f;
    auto slabOf = [&](const RItem& item) {
        return std::min(static_cast<size_t>((item.nearest - lo) * perDepth), slabs - 1);
    };
    std::vector<uint32_t> start(slabs + 1, 0);
    for (const RItem& item : m_items) ++start[slabOf(item) + 1];
    for (size_t k = 0; k < slabs; ++k) start[k + 1] += start[k];
    m_sorted.resize(m_items.size());
    for (const RItem& item : m_items) m_sorted[start[slabOf(item)]++] = item;
}

void TBallStickRaycaster::SortIntoBands()
{
    const int bands = (m_map.Height() + kBandRows - 1) / kBandRows;
    m_bandStart.assign(static_cast<size_t>(bands) + 1, 0);
    for (const RItem& item : m_sorted)
        for (int band = item.rows[0] / kBandRows; band <= item.rows[1] / kBandRows; ++band) ++m_bandStart[band + 1];
    for (int band = 0; band < bands; ++band) m_bandStart[band + 1] += m_bandStart[band];
    m_bandItems.resize(m_bandStart.back());
    std::vector<uint32_t> next(m_bandStart.begin(), m_bandStart.end() - 1);
    for (const RItem& item : m_sorted)
        for (int band = item.rows[0] / kBandRows; band <= item.rows[1] / kBandRows; ++band)
            m_bandItems[next[band]++] = item;
}

template <bool Perspective>
void TBallStickRaycaster::DrawBall(const RItem& item, int firstRow, int lastRow, std::vector<float>& scratch)
{
    const double cx = item.center[0], cy = item.center[1], cz = item.center[2], r2 = item.radius * item.radius;
    const double perRadius = 1.0 / item.radius;
    const int width = m_map.Width(), bandFirst = firstRow / kBandRows * kBandRows;
    for (int j = firstRow; j <= lastRow; ++j) {
        const float dy = j + 0.5f - item.y;
        const float half = std::sqrt(std::max(item.outline * item.outline - dy * dy, 0.0f));
        int i0, i1;
        PixelRange(item.x - half, item.x + half, width, i0, i1);
        const double py = m_planeY[j];
        float* depth = scratch.data() + static_cast<size_t>(j - bandFirst) * static_cast<size_t>(width);
        const size_t pixel = static_cast<size_t>(j) * static_cast<size_t>(width);
        for (int i = i0; i <= i1; ++i) {
            if (item.nearest >= depth[i]) continue; // something nearer is there already
            const double px = m_planeX[i];
            double t;
            if constexpr (Perspective) {
                // Along (px, py, -1) from the eye.
                const double along = cx * px + cy * py - cz, a = px * px + py * py + 1.0;
                const double h = along * along - a * item.centerLessRadius;
                if (h < 0.0) continue;
                t = (along - std::sqrt(h)) / a;
            } else {
                const double dx = px - cx, dyView = py - cy, h = r2 - dx * dx - dyView * dyView;
                if (h < 0.0) continue;
                t = -cz - std::sqrt(h);
            }
            if (t < depth[i]) {
                depth[i] = static_cast<float>(t);
                const RVec p = PointAt(px, py, t);
                Paint(pixel + static_cast<size_t>(i), p, item.center, item, perRadius);
            }
        }
    }
}

void TBallStickRaycaster::DrawStick(const RItem& item, int firstRow, int lastRow, std::vector<float>& scratch)
{
    const RStick& stick = m_sticks[item.stick];
    const RVec ba = Minus(stick.to, stick.from);
    const double perBaba = 1.0 / Dot(ba, ba), perRadius = 1.0 / item.radius;
    const int width = m_map.Width(), bandFirst = firstRow / kBandRows * kBandRows;
    const float dx = stick.x1 - stick.x0, dy = stick.y1 - stick.y0, length2 = dx * dx + dy * dy;
    const float perLength2 = length2 > 0.0f ? 1.0f / length2 : 0.0f, reach2 = stick.outline * stick.outline;
    int i0, i1;
    PixelRange(std::min(stick.x0, stick.x1) - stick.outline, std::max(stick.x0, stick.x1) + stick.outline, width, i0,
               i1);
    for (int j = firstRow; j <= lastRow; ++j) {
        const float py = j + 0.5f - stick.y0;
        float* depth = scratch.data() + static_cast<size_t>(j - bandFirst) * static_cast<size_t>(width);
        const size_t pixel = static_cast<size_t>(j) * static_cast<size_t>(width);
        for (int i = i0; i <= i1; ++i) {
            if (item.nearest >= depth[i]) continue;
            // Only pixels within the capsule's outline on screen.
            const float px = i + 0.5f - stick.x0;
            const float s = std::clamp((px * dx + py * dy) * perLength2, 0.0f, 1.0f);
            const float ex = px - s * dx, ey = py - s * dy;
            if (ex * ex + ey * ey > reach2) continue;
            const double t = Hit(Ray(i, j), stick, item.radius);
            if (t < depth[i]) {
                depth[i] = static_cast<float>(t);
                const RVec p = PointAt(m_planeX[i], m_planeY[j], t);
                // The normal points away from the nearest point of the axis.
                const RVec axis = Along(stick.from, ba, std::clamp(Dot(Minus(p, stick.from), ba) * perBaba, 0.0, 1.0));
                Paint(pixel + static_cast<size_t>(i), p, axis, item, perRadius);
            }
        }
    }
}

void TBallStickRaycaster::DrawBand(int band, std::vector<float>& scratch)
{
    const auto width = static_cast<size_t>(m_map.Width());
    const int first = band * kBandRows, last = std::min(first + kBandRows, m_map.Height()) - 1;
    scratch.assign(width * kBandRows, kFar);
    std::fill(m_depths.begin() + static_cast<ptrdiff_t>(first * width),
              m_depths.begin() + static_cast<ptrdiff_t>((last + 1) * width), 1.0f);
    const bool perspective = m_map.IsPerspective();
    for (uint32_t k = m_bandStart[band]; k < m_bandStart[band + 1]; ++k) {
        const RItem& item = m_bandItems[k];
        const int j0 = std::max(item.rows[0], first), j1 = std::min(item.rows[1], last);
        if (item.stick != kBall) DrawStick(item, j0, j1, scratch);
        else if (perspective) DrawBall<true>(item, j0, j1, scratch);
        else DrawBall<false>(item, j0, j1, scratch);
    }
}

TBallStickRaycaster::RVec TBallStickRaycaster::PointAt(double px, double py, double t) const
{
    if (m_map.IsPerspective()) return {px * t, py * t, -t};
    return {px, py, -t};
}

void TBallStickRaycaster::Paint(size_t at, const RVec& p, const RVec& axis, const RItem& item, double perRadius)
{
    // Only z and w of the projection depend on the point here; the card clamps what it writes.
    const double window = (m_proj[10] * p[2] + m_proj[14]) / (m_proj[11] * p[2] + m_proj[15]) * 0.5 + 0.5;
    m_depths[at] = static_cast<float>(std::clamp(window, 0.0, 1.0)); // 1: behind the cleared depth, not drawn
    const RVec normal{(p[0] - axis[0]) * perRadius, (p[1] - axis[1]) * perRadius, (p[2] - axis[2]) * perRadius};
    m_colors[at] = m_shading.Shade(p.data(), normal.data(), item.rgba);
}

void TBallStickRaycaster::Draw(const TViewProjection& projection, int width, int height, const RFrameLook& look,
                               const std::vector<RSphereInstance>& balls, const std::vector<RStickInstance>& sticks)
{
    m_map.Set(projection, width, height);
    m_proj = projection.ProjectionMatrix();
    m_shading = TShading(look, m_map.IsPerspective());
    m_planeX.resize(static_cast<size_t>(m_map.Width()));
    for (int i = 0; i < m_map.Width(); ++i) m_planeX[i] = m_map.PlaneX(i);
    m_planeY.resize(static_cast<size_t>(m_map.Height()));
    for (int j = 0; j < m_map.Height(); ++j) m_planeY[j] = m_map.PlaneY(j);
    const size_t pixels = static_cast<size_t>(m_map.Width()) * static_cast<size_t>(m_map.Height());
    m_colors.resize(pixels);
    m_depths.resize(pixels);
    Project(balls, sticks);
    SortFrontToBack();
    SortIntoBands();

    const int bands = static_cast<int>(m_bandStart.size()) - 1;
    const unsigned threads = ThreadCount();
    m_scratch.resize(threads);
    std::atomic<int> nextBand{0};
    auto work = [&](unsigned t) {
        for (int band = nextBand++; band < bands; band = nextBand++) DrawBand(band, m_scratch[t]);
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work, t);
    work(0);
    for (std::thread& helper : helpers) helper.join();
}
