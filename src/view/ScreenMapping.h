#pragma once
#include "view/ViewProjection.h"

#include <algorithm>
#include <array>
#include <cmath>

// One frame's mapping from world coordinates to the window's pixels, as the
// card's impostor shaders compute it. Pixel rows count from the bottom, as
// the window's do; depths are distances in front of the eye along the line
// of sight.
class TScreenMapping {
public:
    struct RViewPoint {
        double x, y, depth;
    };

    // For a window of width x height device pixels.
    void Set(const TViewProjection& projection, int width, int height);

    RViewPoint ToView(const std::array<float, 3>& p) const;
    // The circle in pixels that holds what the card draws of a ball; false
    // when it draws nothing of it (the ball reaches the eye in perspective).
    bool Outline(const RViewPoint& center, double radius, float& x, float& y, float& outline) const;
    // Where a point lies in pixels; depth must be positive in perspective.
    void ToPixel(const RViewPoint& p, float& x, float& y) const;
    // View-plane coordinates (x/depth, y/depth in perspective) of a pixel's centre.
    double PlaneX(int i) const { return (i + 0.5 - m_originX) / m_scaleX; }
    double PlaneY(int j) const { return (j + 0.5 - m_originY) / m_scaleY; }
    // Pixels per view-plane unit.
    double ScaleX() const { return m_scaleX; }
    double ScaleY() const { return m_scaleY; }
    double OriginX() const { return m_originX; }
    double OriginY() const { return m_originY; }

    bool IsPerspective() const { return m_perspective; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    double Near() const { return m_near; }
    double Far() const { return m_far; }

private:
    std::array<double, 16> m_view{};
    bool m_perspective = false;
    double m_scaleX = 1.0, m_scaleY = 1.0;
    double m_originX = 0.0, m_originY = 0.0;
    double m_near = 0.1, m_far = 1.0;
    int m_width = 1, m_height = 1;
};

// Pixels the card's rounding of corners may move an edge by, with room to
// spare. Every hundredth of a pixel counts: balls of large structures are a
// few pixels wide.
inline constexpr double kCardPixelMargin = 0.02;

// Rounding error of a view position, in view units: the card computes in
// single precision, so its positions may differ from ours by a few units in
// the last place of the largest coordinate.
double ViewError(double x, double y, double depth, double radius);

// Range of pixel indices whose centres (index + 0.5) lie in [lo, hi] and in
// [0, size); first > last when there are none. Inline: it runs for every row
// of every ball.
inline void PixelRange(float lo, float hi, int size, int& first, int& last)
{
    // Clamped while still floating point: far outside the image the numbers may not fit an int.
    // Both are then at least -1, where truncating after adding 1 rounds down.
    const float from = std::clamp(lo - 0.5f, -1.0f, static_cast<float>(size));
    const float to = std::clamp(hi - 0.5f, -1.0f, static_cast<float>(size - 1));
    first = static_cast<int>(from + 1.0f) - 1;
    if (static_cast<float>(first) < from) ++first;
    first = std::max(first, 0);
    last = static_cast<int>(to + 1.0f) - 1;
}

// Row by row within rows [firstRow, lastRow], the columns [i0, i1] (within
// [0, width)) of the pixels whose centres lie in the circle: visit(j, i0, i1)
// for each row that has any. visit returns false to stop; then so does this.
template <class VisitRow>
bool ForEachRowInCircle(float x, float y, float radius, int width, int firstRow, int lastRow, VisitRow&& visit)
{
    int j0, j1;
    PixelRange(y - radius, y + radius, lastRow + 1, j0, j1);
    for (int j = std::max(j0, firstRow); j <= j1; ++j) {
        const float dy = j + 0.5f - y;
        const float half = std::sqrt(std::max(radius * radius - dy * dy, 0.0f));
        int i0, i1;
        PixelRange(x - half, x + half, width, i0, i1);
        if (i0 <= i1 && !visit(j, i0, i1)) return false;
    }
    return true;
}
