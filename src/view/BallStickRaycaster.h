#pragma once
#include "view/SceneGeometry.h"
#include "view/ScreenMapping.h"

#include <array>
#include <cstdint>
#include <vector>

// Ray casts opaque balls and sticks on the processor into a picture that
// the card then shades. A ray through each pixel centre meets the exact
// spheres and capsules, as the card's impostor shaders do; lines one pixel
// wide go in as the card would draw them. With a software renderer this
// costs a fraction of sending every ball or line a few pixels long through
// its pipeline.
//
// The picture is made in bands of rows, one band at a time on each core.
// Within a band, balls and sticks come roughly front to back, so that most
// hidden pixels are passed over with one comparison.
class TBallStickRaycaster {
public:
    // Into a width x height picture of device pixels, rows from the bottom.
    // Lines come in pairs of ends, each line in the colour of its first end.
    void Draw(const TViewProjection& projection, int width, int height, const std::vector<RSphereInstance>& balls,
              const std::vector<RStickInstance>& sticks, const std::vector<RLineVertex>& lines);

    // Per pixel: the colour of what its ray meets first, alpha 0 where it meets nothing;
    const std::vector<RRgba>& Colors() const { return m_colors; }
    // the unit normal there, each component mapped to 0..1023, x in the lowest
    // ten bits (the card's 2-10-10-10 layout), or for a line all top two bits set;
    const std::vector<uint32_t>& Normals() const { return m_normals; }
    // and its depth along the line of sight.
    const std::vector<float>& Depths() const { return m_depths; }

private:
    using RVec = std::array<double, 3>;
    // A ball or stick in view coordinates (the eye at the origin, looking
    // down -z) and on screen. Self-contained: the items of a band are far
    // apart in the lists they come from.
    enum EKind : uint8_t { KIND_BALL, KIND_STICK, KIND_LINE };
    struct RItem {
        RVec from; // a ball's centre, a stick's or line's first end
        RVec to;   // a stick's or line's other end
        float radius;
        float nearest;                 // depth of its nearest point
        float x0, y0, x1, y1, outline; // on screen, a circle, capsule or line that holds it
        int rows[2];                   // of pixel centres it may cover
        RRgba rgba;
        EKind kind;
    };
    // The ray through a pixel centre: origin + t * direction, t the depth of the point reached.
    struct RPixelRay {
        RVec origin, direction;
    };

    void Project(const std::vector<RSphereInstance>& balls, const std::vector<RStickInstance>& sticks,
                 const std::vector<RLineVertex>& lines);
    // False for items the card leaves out or that reach no pixel centre.
    bool Project(const RSphereInstance& ball, RItem& item) const;
    bool Project(const RStickInstance& stick, RItem& item) const;
    bool Project(const RLineVertex& from, const RLineVertex& to, RItem& item) const;
    // Sets the rows of pixel centres the outline reaches; false when it reaches none.
    bool Reach(float xLo, float xHi, float yLo, float yHi, RItem& item) const;
    // Lists, band by band of rows, the items that reach into the band.
    void SortIntoBands();
    // Each band has its own rows of the picture; scratch keeps the depths reached, band-sized.
    void DrawBand(int band, std::vector<float>& scratch);
    template <bool Perspective>
    void DrawBall(const RItem& ball, int firstRow, int lastRow, std::vector<float>& scratch);
    void DrawStick(const RItem& stick, int firstRow, int lastRow, std::vector<float>& scratch);
    void DrawLine(const RItem& line, int firstRow, int lastRow, std::vector<float>& scratch);
    RPixelRay Ray(int i, int j) const;
    // Depth of the nearest point of the capsule the ray meets, or infinity.
    static double Hit(const RPixelRay& ray, const RItem& stick);
    // The point at depth t along the ray through the pixel centre at view-plane position (px, py).
    RVec PointAt(double px, double py, double t) const;
    // Sets the picture's pixel to a surface point at depth t with unit normal n.
    void Paint(size_t at, double t, const double n[3], const RRgba& rgba);
    // The same for a point of a line.
    void PaintLine(size_t at, double t, const RRgba& rgba);

    TScreenMapping m_map;
    std::vector<double> m_planeX, m_planeY; // of pixel centres
    std::vector<RItem> m_items;
    // Band by band, copies of the items that reach into it.
    std::vector<uint32_t> m_bandStart;
    std::vector<RItem> m_bandItems;
    std::vector<std::vector<float>> m_scratch;

    std::vector<RRgba> m_colors;
    std::vector<uint32_t> m_normals;
    std::vector<float> m_depths;
};
