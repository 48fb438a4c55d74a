#include "view/ScreenMapping.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRelativeError = 1e-6;

} // namespace

double ViewError(double x, double y, double depth, double radius)
{
    return kRelativeError * (std::fabs(x) + std::fabs(y) + std::fabs(depth) + radius);
}

void TScreenMapping::Set(const TViewProjection& projection, int width, int height)
{
    const std::array<float, 16> view = projection.ViewMatrix(), proj = projection.ProjectionMatrix();
    std::copy(view.begin(), view.end(), m_view.begin());
    m_perspective = projection.IsPerspective();
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
    m_scaleX = proj[0] * m_width / 2.0;
    m_scaleY = proj[5] * m_height / 2.0;
    m_originX = m_width / 2.0;
    m_originY = m_height / 2.0;
    m_near = projection.Near();
    m_far = projection.Far();
}

TScreenMapping::RViewPoint TScreenMapping::ToView(const std::array<float, 3>& p) const
{
    const double x = p[0], y = p[1], z = p[2];
    return {m_view[0] * x + m_view[4] * y + m_view[8] * z + m_view[12],
            m_view[1] * x + m_view[5] * y + m_view[9] * z + m_view[13],
            -(m_view[2] * x + m_view[6] * y + m_view[10] * z + m_view[14])};
}

void TScreenMapping::ToPixel(const RViewPoint& p, float& x, float& y) const
{
    const double perPlaneUnit = m_perspective ? 1.0 / p.depth : 1.0;
    x = static_cast<float>(p.x * perPlaneUnit * m_scaleX + m_originX);
    y = static_cast<float>(p.y * perPlaneUnit * m_scaleY + m_originY);
}

bool TScreenMapping::Outline(const RViewPoint& c, double r, float& x, float& y, float& outline) const
{
    // As the vertex stage places it, in view-plane units.
    double cx = c.x, cy = c.y, extent = r + ViewError(c.x, c.y, c.depth, r);
    if (m_perspective) {
        const double d2 = c.depth * c.depth - r * r;
        if (c.depth <= 0.0 || d2 <= 1e-6 * c.depth * c.depth) return false;
        cx = c.x * c.depth / d2;
        cy = c.y * c.depth / d2;
        extent = r / d2 * std::sqrt(c.x * c.x + c.y * c.y + 2.0 * d2) + ViewError(c.x, c.y, c.depth, r) / c.depth;
    }
    x = static_cast<float>(cx * m_scaleX + m_originX);
    y = static_cast<float>(cy * m_scaleY + m_originY);
    outline = static_cast<float>(extent * std::max(m_scaleX, m_scaleY) + kCardPixelMargin);
    return true;
}
