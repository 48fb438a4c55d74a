#include "view/BallStickRaycaster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <system_error>
#include <thread>

namespace {

constexpr int kBandRows = 16;
// Slabs of depth for the front-to-back order; few enough that filling the bands stays in the cache.
constexpr size_t kMaxSlabs = 128;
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

unsigned CoreCount() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

// Runs work(core, cores) once for each core, this thread being core 0. When
// the system refuses a thread, this one does that core's share as well.
template <class Work>
void OnEveryCore(Work&& work)
{
    const unsigned cores = CoreCount();
    std::vector<std::thread> helpers;
    unsigned core = 1;
    try {
        for (; core < cores; ++core) helpers.emplace_back([&work, core, cores] { work(core, cores); });
    } catch (const std::system_error&) {
    }
    for (unsigned share = core; share < cores; ++share) work(share, cores);
    work(0, cores);
    for (std::thread& helper : helpers) helper.join();
}

} // namespace

TBallStickRaycaster::RPixelRay TBallStickRaycaster::Ray(int i, int j) const
{
    // The direction's z is -1 either way, so t is the depth reached.
    const double x = m_planeX[i], y = m_planeY[j];
    if (m_map.IsPerspective()) return {{0.0, 0.0, 0.0}, {x, y, -1.0}};
    return {{x, y, 0.0}, {0.0, 0.0, -1.0}};
}

TBallStickRaycaster::RVec TBallStickRaycaster::PointAt(double px, double py, double t) const
{
    if (m_map.IsPerspective()) return {px * t, py * t, -t};
    return {px, py, -t};
}

double TBallStickRaycaster::Hit(const RPixelRay& ray, const RItem& stick)
{
    // A capsule: the cylinder between its ends, capped by two balls, all
    // within the endless cylinder round its axis.
    const RVec& d = ray.direction;
    const double r = stick.radius;
    const RVec ba = Minus(stick.to, stick.from), oa = Minus(ray.origin, stick.from);
    const double baba = Dot(ba, ba), bard = Dot(ba, d), baoa = Dot(ba, oa), dd = Dot(d, d);
    const double a = baba * dd - bard * bard;
    if (a <= 1e-8 * baba * dd) // along the axis: through the nearer cap
        return std::min(BallEntry(ray.origin, d, stick.from, r), BallEntry(ray.origin, d, stick.to, r));
    const double b = baba * Dot(oa, d) - baoa * bard;
    const double c = baba * Dot(oa, oa) - baoa * baoa - r * r * baba;
    const double h = b * b - a * c;
    if (h < 0.0) return kMiss; // misses the endless cylinder and all inside it
    const double t = (-b - std::sqrt(h)) / a;
    const double y = baoa + t * bard;
    if (y > 0.0 && y < baba) return t;
    // Into the endless cylinder beyond an end: into the capsule, if at all, through that end's cap.
    return BallEntry(ray.origin, d, y <= 0.0 ? stick.from : stick.to, r);
}

bool TBallStickRaycaster::Reach(float xLo, float xHi, float yLo, float yHi, RItem& item) const
{
    int i0, i1;
    PixelRange(xLo, xHi, m_map.Width(), i0, i1);
    PixelRange(yLo, yHi, m_map.Height(), item.rows[0], item.rows[1]);
    return i0 <= i1 && item.rows[0] <= item.rows[1];
}

bool TBallStickRaycaster::Project(const RSphereInstance& ball, RItem& item) const
{
    const TScreenMapping::RViewPoint c = m_map.ToView(ball.center);
    item = {{c.x, c.y, -c.depth}, {}, ball.radius, LowerBound(c.depth - ball.radius), 0, 0, 0, 0, 0, {0, 0},
            ball.rgba, KIND_BALL};
    // The card leaves out balls that reach the eye; what is not a number covers nothing.
    if (!std::isfinite(item.nearest) || !m_map.Outline(c, ball.radius, item.x0, item.y0, item.outline)) return false;
    return Reach(item.x0 - item.outline, item.x0 + item.outline, item.y0 - item.outline, item.y0 + item.outline, item);
}

bool TBallStickRaycaster::Project(const RStickInstance& stick, RItem& item) const
{
    TScreenMapping::RViewPoint a = m_map.ToView(stick.from), b = m_map.ToView(stick.to);
    if (stick.offset != 0.0f) {
        // Sideways, across the stick and the line of sight, as the card moves it.
        const RVec ab{b.x - a.x, b.y - a.y, a.depth - b.depth};
        const RVec sight = m_map.IsPerspective() ? RVec{-(a.x + b.x) / 2, -(a.y + b.y) / 2, (a.depth + b.depth) / 2}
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
    item = {{a.x, a.y, -a.depth}, {b.x, b.y, -b.depth}, stick.radius,
            LowerBound(std::min(a.depth, b.depth) - stick.radius), 0, 0, 0, 0, 0, {0, 0}, stick.rgba, KIND_STICK};
    float ra, rb;
    if (!std::isfinite(item.nearest) || !m_map.Outline(a, stick.radius, item.x0, item.y0, ra) ||
        !m_map.Outline(b, stick.radius, item.x1, item.y1, rb))
        return false;
    item.outline = std::max(ra, rb);
    return Reach(std::min(item.x0, item.x1) - item.outline, std::max(item.x0, item.x1) + item.outline,
                 std::min(item.y0, item.y1) - item.outline, std::max(item.y0, item.y1) + item.outline, item);
}

bool TBallStickRaycaster::Project(const RLineVertex& from, const RLineVertex& to, RItem& item) const
{
    TScreenMapping::RViewPoint a = m_map.ToView(from.position), b = m_map.ToView(to.position);
    if (!std::isfinite(a.depth) || !std::isfinite(b.depth)) return false;
    // The card keeps what lies between the near and the far plane.
    double s0 = 0.0, s1 = 1.0;
    const double step = b.depth - a.depth;
    for (const auto& [limit, below] : {std::pair{m_map.Near(), true}, std::pair{m_map.Far(), false}}) {
        if (step == 0.0) {
            if (below ? a.depth < limit : a.depth > limit) return false;
            continue;
        }
        const double s = (limit - a.depth) / step;
        if ((step > 0.0) == below) s0 = std::max(s0, s);
        else s1 = std::min(s1, s);
    }
    if (s0 > s1) return false;
    auto at = [&](double s) -> TScreenMapping::RViewPoint {
        return {a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), a.depth + s * step};
    };
    const TScreenMapping::RViewPoint p = at(s0), q = at(s1);
    item = {{p.x, p.y, -p.depth}, {q.x, q.y, -q.depth}, 0.0f, LowerBound(std::min(p.depth, q.depth)), 0, 0, 0, 0, 0,
            {0, 0}, from.rgba, KIND_LINE};
    m_map.ToPixel(p, item.x0, item.y0);
    m_map.ToPixel(q, item.x1, item.y1);
    // A line colours the pixel each of its points lies in.
    return Reach(std::min(item.x0, item.x1) - 0.5f, std::max(item.x0, item.x1) + 0.5f,
                 std::min(item.y0, item.y1) - 0.5f, std::max(item.y0, item.y1) + 0.5f, item);
}

void TBallStickRaycaster::Project(const std::vector<RSphereInstance>& balls, const std::vector<RStickInstance>& sticks,
                                  const std::vector<RLineVertex>& lines)
{
    const size_t firstStick = balls.size(), firstLine = firstStick + sticks.size();
    m_items.resize(firstLine + lines.size() / 2);
    OnEveryCore([&](unsigned core, unsigned cores) {
        for (size_t k = core; k < m_items.size(); k += cores) {
            RItem& item = m_items[k];
            const bool shown = k < firstStick  ? Project(balls[k], item)
                               : k < firstLine ? Project(sticks[k - firstStick], item)
                                               : Project(lines[2 * (k - firstLine)], lines[2 * (k - firstLine) + 1], item);
            if (!shown) item.rows[0] = item.rows[1] + 1; // reaches no rows
        }
    });
}

void TBallStickRaycaster::SortIntoBands()
{
    float lo = kFar, hi = -kFar;
    for (const RItem& item : m_items) {
        if (item.rows[0] > item.rows[1]) continue;
        lo = std::min(lo, item.nearest);
        hi = std::max(hi, item.nearest);
    }
    const size_t slabs = std::clamp<size_t>(m_items.size(), 1, kMaxSlabs);
    const float perDepth = hi > lo ? static_cast<float>(slabs - 1) / (hi - lo) : 0.0f;
    const int bands = (m_map.Height() + kBandRows - 1) / kBandRows;
    // Buckets band by band, slab by slab within a band; items in their given order within a bucket.
    std::vector<uint32_t> start(static_cast<size_t>(bands) * slabs + 1, 0);
    auto forEachBucket = [&](const RItem& item, auto&& visit) {
        if (item.rows[0] > item.rows[1]) return;
        const size_t slab = std::min(static_cast<size_t>((item.nearest - lo) * perDepth), slabs - 1);
        for (int band = item.rows[0] / kBandRows; band <= item.rows[1] / kBandRows; ++band)
            visit(static_cast<size_t>(band) * slabs + slab);
    };
    for (const RItem& item : m_items) forEachBucket(item, [&](size_t bucket) { ++start[bucket + 1]; });
    for (size_t k = 0; k + 1 < start.size(); ++k) start[k + 1] += start[k];
    m_bandStart.resize(static_cast<size_t>(bands) + 1);
    for (int band = 0; band <= bands; ++band) m_bandStart[band] = start[static_cast<size_t>(band) * slabs];
    m_bandItems.resize(start.back());
    for (const RItem& item : m_items) forEachBucket(item, [&](size_t bucket) { m_bandItems[start[bucket]++] = item; });
}

template <bool Perspective>
void TBallStickRaycaster::DrawBall(const RItem& ball, int firstRow, int lastRow, std::vector<float>& scratch)
{
    const double cx = ball.from[0], cy = ball.from[1], cz = ball.from[2], r = ball.radius, perRadius = 1.0 / r;
    const double centerLessRadius = cx * cx + cy * cy + cz * cz - r * r;
    const int width = m_map.Width(), bandFirst = firstRow / kBandRows * kBandRows;
    ForEachRowInCircle(ball.x0, ball.y0, ball.outline, width, firstRow, lastRow, [&](int j, int i0, int i1) {
        const double py = m_planeY[j];
        float* depth = scratch.data() + static_cast<size_t>(j - bandFirst) * static_cast<size_t>(width);
        const size_t pixel = static_cast<size_t>(j) * static_cast<size_t>(width);
        for (int i = i0; i <= i1; ++i) {
            if (ball.nearest >= depth[i]) continue; // something nearer is there already
            const double px = m_planeX[i];
            if constexpr (Perspective) {
                // Along (px, py, -1) from the eye.
                const double along = cx * px + cy * py - cz, a = px * px + py * py + 1.0;
                const double h = along * along - a * centerLessRadius;
                if (h < 0.0) continue;
                const double t = (along - std::sqrt(h)) / a;
                if (t >= depth[i]) continue;
                depth[i] = static_cast<float>(t);
                const double n[3] = {(px * t - cx) * perRadius, (py * t - cy) * perRadius, (-t - cz) * perRadius};
                Paint(pixel + static_cast<size_t>(i), t, n, ball.rgba);
            } else {
                const double dx = px - cx, dy = py - cy, h = r * r - dx * dx - dy * dy;
                if (h < 0.0) continue;
                const double rise = std::sqrt(h), t = -cz - rise;
                if (t >= depth[i]) continue;
                depth[i] = static_cast<float>(t);
                const double n[3] = {dx * perRadius, dy * perRadius, rise * perRadius};
                Paint(pixel + static_cast<size_t>(i), t, n, ball.rgba);
            }
        }
        return true;
    });
}

void TBallStickRaycaster::DrawStick(const RItem& stick, int firstRow, int lastRow, std::vector<float>& scratch)
{
    const RVec ba = Minus(stick.to, stick.from);
    const double perBaba = 1.0 / Dot(ba, ba), perRadius = 1.0 / stick.radius;
    const int width = m_map.Width(), bandFirst = firstRow / kBandRows * kBandRows;
    // Pixels within the capsule's outline on screen, the depth test first: it
    // passes over hidden pixels more cheaply than the outline's test.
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
            if (stick.nearest >= depth[i]) continue;
            const float px = i + 0.5f - stick.x0;
            const float s = std::clamp((px * dx + py * dy) * perLength2, 0.0f, 1.0f);
            const float ex = px - s * dx, ey = py - s * dy;
            if (ex * ex + ey * ey > reach2) continue;
            const double t = Hit(Ray(i, j), stick);
            if (t >= depth[i]) continue;
            depth[i] = static_cast<float>(t);
            const RVec p = PointAt(m_planeX[i], m_planeY[j], t);
            // The normal points away from the nearest point of the axis.
            const RVec axis = Along(stick.from, ba, std::clamp(Dot(Minus(p, stick.from), ba) * perBaba, 0.0, 1.0));
            const double n[3] = {(p[0] - axis[0]) * perRadius, (p[1] - axis[1]) * perRadius,
                                 (p[2] - axis[2]) * perRadius};
            Paint(pixel + static_cast<size_t>(i), t, n, stick.rgba);
        }
    }
}

void TBallStickRaycaster::DrawLine(const RItem& line, int firstRow, int lastRow, std::vector<float>& scratch)
{
    const int width = m_map.Width(), bandFirst = firstRow / kBandRows * kBandRows;
    const double from = -line.from[2], to = -line.to[2];
    // Depth at a fraction of the way on screen: in perspective its inverse goes evenly.
    auto depthAt = [&](double s) {
        return m_map.IsPerspective() ? 1.0 / ((1.0 - s) / from + s / to) : from + s * (to - from);
    };
    // The card's rule: a line colours the pixels whose diamond |x| + |y| < 1/2
    // round the centre it leaves. It crosses one per column (or row, whichever
    // it crosses more of); the pixel holding its last point stays uncoloured.
    const bool alongX = std::fabs(line.x1 - line.x0) >= std::fabs(line.y1 - line.y0);
    const double u0 = alongX ? line.x0 : line.y0, u1 = alongX ? line.x1 : line.y1;
    const double v0 = alongX ? line.y0 : line.x0, v1 = alongX ? line.y1 : line.x1;
    if (u0 == u1) return;
    auto inside = [](double u, double v, int a, int b) { return std::fabs(u - a - 0.5) + std::fabs(v - b - 0.5) < 0.5; };
    const int across = alongX ? width : m_map.Height(), other = alongX ? m_map.Height() : width;
    int first = std::max(static_cast<int>(std::floor(std::max(std::min(u0, u1), -1.0))), 0);
    int last = std::min(static_cast<int>(std::floor(std::min(std::max(u0, u1), double(across)))), across - 1);
    if (!alongX) { // the band's rows only
        first = std::max(first, firstRow);
        last = std::min(last, lastRow);
    }
    for (int a = first; a <= last; ++a) {
        const double s = (a + 0.5 - u0) / (u1 - u0);
        const int b = static_cast<int>(std::floor(v0 + s * (v1 - v0)));
        if (b < 0 || b >= other || inside(u1, v1, a, b)) continue;
        if ((s < 0.0 || s > 1.0) && !inside(u0, v0, a, b)) continue;
        const int i = alongX ? a : b, j = alongX ? b : a;
        if (j < firstRow || j > lastRow) continue;
        float& depth = scratch[static_cast<size_t>(j - bandFirst) * static_cast<size_t>(width) + static_cast<size_t>(i)];
        if (line.nearest >= depth) continue;
        const double t = depthAt(std::clamp(s, 0.0, 1.0));
        if (t >= depth) continue;
        depth = static_cast<float>(t);
        PaintLine(static_cast<size_t>(j) * static_cast<size_t>(width) + static_cast<size_t>(i), t, line.rgba);
    }
}

void TBallStickRaycaster::PaintLine(size_t at, double t, const RRgba& rgba)
{
    m_depths[at] = static_cast<float>(t);
    m_colors[at] = rgba;
    m_normals[at] = 3u << 30;
}

void TBallStickRaycaster::Paint(size_t at, double t, const double n[3], const RRgba& rgba)
{
    m_depths[at] = static_cast<float>(t);
    m_colors[at] = rgba;
    auto tenBits = [](double component) {
        return std::min(static_cast<uint32_t>(std::max(component * 511.5 + 512.0, 0.0)), 1023u);
    };
    m_normals[at] = tenBits(n[0]) | tenBits(n[1]) << 10 | tenBits(n[2]) << 20;
}

void TBallStickRaycaster::DrawBand(int band, std::vector<float>& scratch)
{
    const auto width = static_cast<size_t>(m_map.Width());
    const int first = band * kBandRows, last = std::min(first + kBandRows, m_map.Height()) - 1;
    scratch.assign(width * kBandRows, kFar);
    std::fill(m_colors.begin() + static_cast<ptrdiff_t>(first * width),
              m_colors.begin() + static_cast<ptrdiff_t>((last + 1) * width), RRgba{0, 0, 0, 0});
    const bool perspective = m_map.IsPerspective();
    for (uint32_t k = m_bandStart[band]; k < m_bandStart[band + 1]; ++k) {
        const RItem& item = m_bandItems[k];
        const int j0 = std::max(item.rows[0], first), j1 = std::min(item.rows[1], last);
        if (item.kind == KIND_LINE) DrawLine(item, j0, j1, scratch);
        else if (item.kind == KIND_STICK) DrawStick(item, j0, j1, scratch);
        else if (perspective) DrawBall<true>(item, j0, j1, scratch);
        else DrawBall<false>(item, j0, j1, scratch);
    }
}

void TBallStickRaycaster::Draw(const TViewProjection& projection, int width, int height,
                               const std::vector<RSphereInstance>& balls, const std::vector<RStickInstance>& sticks,
                               const std::vector<RLineVertex>& lines)
{
    m_map.Set(projection, width, height);
    m_planeX.resize(static_cast<size_t>(m_map.Width()));
    for (int i = 0; i < m_map.Width(); ++i) m_planeX[i] = m_map.PlaneX(i);
    m_planeY.resize(static_cast<size_t>(m_map.Height()));
    for (int j = 0; j < m_map.Height(); ++j) m_planeY[j] = m_map.PlaneY(j);
    const size_t pixels = static_cast<size_t>(m_map.Width()) * static_cast<size_t>(m_map.Height());
    m_colors.resize(pixels);
    m_normals.resize(pixels);
    m_depths.resize(pixels);
    Project(balls, sticks, lines);
    SortIntoBands();

    const int bands = static_cast<int>(m_bandStart.size()) - 1;
    m_scratch.resize(CoreCount());
    std::atomic<int> nextBand{0};
    OnEveryCore([&](unsigned core, unsigned) {
        for (int band = nextBand++; band < bands; band = nextBand++) DrawBand(band, m_scratch[core]);
    });
}
