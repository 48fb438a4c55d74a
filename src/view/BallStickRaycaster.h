#pragma once
#include "view/SceneGeometry.h"
#include "view/ScreenMapping.h"
#include "view/Shading.h"

#include <array>
#include <cstdint>
#include <vector>

// Draws opaque balls and sticks on the processor into a picture of colours
// and window depths. A ray through each pixel centre meets the exact spheres
// and capsules, as the card's impostor shaders do, and each pixel is shaded
// once, for the nearest thing it meets. With a software renderer this costs
// a fraction of sending every ball a few pixels wide through its pipeline.
class TBallStickRaycaster {
public:
    // Into a width x height picture of device pixels, rows from the bottom,
    // on every processor core.
    void Draw(const TViewProjection& projection, int width, int height, const RFrameLook& look,
              const std::vector<RSphereInstance>& balls, const std::vector<RStickInstance>& sticks);

    const std::vector<RRgba>& Colors() const { return m_colors; }
    // Window depths, 0 at the near plane; 1 where the ray meets nothing.
    const std::vector<float>& Depths() const { return m_depths; }

private:
    using RVec = std::array<double, 3>;
    // In view coordinates: the eye at the origin, looking down -z.
    struct RStick {
        RVec from, to;
        float x0, y0, x1, y1, outline; // on screen, a capsule that holds the stick
    };
    // A ball or stick as the rows of pixels it reaches need it, self-contained
    // for balls: items are visited band by band, far from their order in memory.
    struct RItem {
        RVec center; // balls
        double centerLessRadius; // balls: |center|^2 - radius^2
        double radius;
        float nearest;       // depth of its nearest point
        float x, y, outline; // balls: the circle in pixels that holds it
        int rows[2];
        uint32_t stick; // index of the stick, or kBall
        RRgba rgba;
    };
    // The ray through a pixel centre: origin + t * direction, t the depth of the point reached.
    struct RPixelRay {
        RVec origin, direction;
    };

    void Project(const std::vector<RSphereInstance>& balls, const std::vector<RStickInstance>& sticks);
    // Roughly front to back, so that hidden pixels are passed over at a glance.
    void SortFrontToBack();
    // Lists, band by band of rows, the items that reach into the band.
    void SortIntoBands();
    // Each band has its own rows of the picture; scratch keeps the depths reached, band-sized.
    void DrawBand(int band, std::vector<float>& scratch);
    template <bool Perspective>
    void DrawBall(const RItem& item, int firstRow, int lastRow, std::vector<float>& scratch);
    void DrawStick(const RItem& item, int firstRow, int lastRow, std::vector<float>& scratch);
    RPixelRay Ray(int i, int j) const;
    // Depth of the nearest point of the capsule of this radius the ray meets, or infinity.
    static double Hit(const RPixelRay& ray, const RStick& stick, double radius);
    // The point at depth t along the ray through the pixel centre of view-plane position (px, py).
    RVec PointAt(double px, double py, double t) const;
    // Colours the picture's pixel for the surface point p whose normal points away from axis.
    void Paint(size_t at, const RVec& p, const RVec& axis, const RItem& item, double perRadius);

    TScreenMapping m_map;
    std::array<float, 16> m_proj{};
    TShading m_shading{RFrameLook{}, false};
    std::vector<double> m_planeX, m_planeY; // of pixel centres
    std::vector<RStick> m_sticks;
    std::vector<RItem> m_items, m_sorted;
    // Band by band, copies of the items that reach into it.
    std::vector<uint32_t> m_bandStart;
    std::vector<RItem> m_bandItems;
    std::vector<std::vector<float>> m_scratch;

    std::vector<RRgba> m_colors;
    std::vector<float> m_depths;
};
