#pragma once
#include "view/SceneGeometry.h"
#include "view/ScreenMapping.h"

#include <array>
#include <cstdint>
#include <vector>

// Leaves out of a frame the opaque balls and sticks that nearer balls hide
// wholly; for large structures most of them lie behind the front layers.
//
// A ball's cross-section through its centre, facing the viewer, lies nowhere
// in front of the ball's own front surface, and it projects to an exact disk.
// Taking the balls roughly front to back, each one's disk is written into a
// depth image, one value per pixel centre, where it is nearer than what is
// there. A ball or stick whose nearest point lies behind that image
// at every pixel centre it could colour cannot show; nor can one that colours
// no pixel of the image. Disks are shrunk and footprints grown by a margin
// that covers the graphics card's rounding, so nothing that shows is left out.
class TOcclusionCulling {
public:
    // The image is width x height device pixels of the projection. Keeps the
    // balls and sticks that may show, in their given order.
    void Cull(const TViewProjection& projection, int width, int height, const std::vector<RSphereInstance>& balls,
              const std::vector<RStickInstance>& sticks);

    const std::vector<RSphereInstance>& Balls() const { return m_balls; }
    const std::vector<RStickInstance>& Sticks() const { return m_sticks; }

private:
    // On screen, in pixels; depths are distances along the line of sight.
    struct RBallOnScreen {
        float x, y, outline;              // the circle that holds what the card draws of the ball
        float diskX, diskY, diskRadius;   // the cross-section; radius 0 when it covers no pixel centre for sure
        float depth;                      // of the centre
        float hiddenBelow;                // image depths that hide the ball
        uint32_t index;
    };
    struct RStickOnScreen {
        float x0, y0, x1, y1, outline; // a capsule: the hull of two circles
        float hiddenBelow;
    };

    void Prepare(const TViewProjection& projection, int width, int height);
    // False for balls and sticks the card leaves out.
    bool Project(const RSphereInstance& ball, RBallOnScreen& screen) const;
    bool Project(const RStickInstance& stick, RStickOnScreen& screen) const;
    // Image depths below this hide a point at the given depth, whatever the card's rounding.
    float HiddenBelow(double depth) const;
    void SortFrontToBack();
    bool Hidden(const RBallOnScreen& ball) const;
    bool Hidden(const RStickOnScreen& stick) const;
    void Cover(const RBallOnScreen& ball);
    size_t Pixel(int i, int j) const
    {
        return static_cast<size_t>(j) * static_cast<size_t>(m_width) + static_cast<size_t>(i);
    }

    // Per frame
    TScreenMapping m_map;
    int m_width = 0, m_height = 0;
    std::vector<float> m_depth; // row by row from the bottom, as the window's pixels
    std::vector<RBallOnScreen> m_screen, m_sorted;
    std::vector<uint8_t> m_keep;

    std::vector<RSphereInstance> m_balls;
    std::vector<RStickInstance> m_sticks;
};
