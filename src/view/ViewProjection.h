#pragma once
#include "view/Camera.h"
#include "view/SceneGeometry.h"

#include <array>
#include <vector>

// A ray from the viewer: points origin + t * direction, t >= 0, direction unit length.
struct RRay {
    RVector3 origin;
    RVector3 direction;
};

// Camera, zoom and window size turned into the mapping between world
// coordinates, view coordinates (x right, y up, z toward the viewer, origin
// at the eye) and pixels (x right, y down from the top-left corner; pixel
// (i, j) covers [i, i+1) x [j, j+1)). Depth runs from 0 at the near plane to
// 1 at the far plane, as in the depth buffer. At zoom 1 the shorter side of
// the window spans kSpanAtZoom1 angstroms at the look-at point.
class TViewProjection {
public:
    static constexpr double kSpanAtZoom1 = 20.0;
    static constexpr double kPerspectiveHalfAngleDeg = 15.0;

    // A degenerate camera gives the standard orientation (z toward the viewer, y up).
    TViewProjection(const TCamera& camera, double zoom, bool perspective, int width, int height,
                    const RBoundingSphere& scene);

    RVector3 WorldToView(const RVector3& v) const;
    // x, y in pixels, z the depth.
    RVector3 WorldToPixel(const RVector3& v) const;
    double WorldToDepth(const RVector3& v) const { return WorldToPixel(v).z; }
    RVector3 PixelDepthToWorld(double px, double py, double depth) const;
    // The point under the pixel on the plane through the look-at point.
    RVector3 PixelToWorld(double px, double py) const;
    RRay PixelRay(double px, double py) const;
    // Pixel size at the look-at point.
    double AngstromPerPixel() const;
    // Zoom at which the spheres, seen along this line of sight, fill the window
    // with a small margin once the look-at point moves to center. The current
    // zoom and look-at point when there are none.
    double ZoomToFit(const std::vector<RPickSphere>& spheres, RVector3& center) const;

    // Column-major 4x4 matrices for the graphics library.
    std::array<float, 16> ViewMatrix() const;
    std::array<float, 16> ProjectionMatrix() const;

    bool IsPerspective() const { return m_perspective; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    double Near() const { return m_near; }
    double Far() const { return m_far; }
    const RVector3& Right() const { return m_vX; }
    const RVector3& Up() const { return m_vY; }
    const RVector3& Back() const { return m_vZ; }

private:
    double NdcDepth(double viewZ) const;
    double ViewZFromNdcDepth(double ndcZ) const;
    // View-plane coordinates (x/-z, y/-z in perspective, x, y otherwise) of a pixel.
    void PixelToPlane(double px, double py, double& tx, double& ty) const;

    bool m_perspective;
    int m_width, m_height;
    double m_zoom;
    RVector3 m_vX, m_vY, m_vZ, m_eye, m_at;
    // Half extents of the window in view-plane units.
    double m_halfW = 1.0, m_halfH = 1.0;
    double m_near = 0.1, m_far = 100.0;
};
