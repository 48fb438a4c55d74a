#pragma once
#include "model/RGB.h"
#include "view/SceneGeometry.h"

#include <algorithm>
#include <cmath>
#include <string>

// Per-frame settings of the drawing; everything else was uploaded before.
struct RFrameLook {
    bool lit = true;
    bool specular = false;
    bool fog = false;
    RRGB fogColor;
    float fogNear = 0.0f, fogFar = 1.0f, fogAmount = 0.0f;

    bool operator==(const RFrameLook&) const = default;
};

// How a point of a ball or stick is coloured, the same on the graphics card
// and on the processor: a light from the upper right front, fog by distance.
class TShading {
public:
    // The light's constants as GLSL definitions, for the card's shaders.
    static std::string GlslConstants();

    TShading(const RFrameLook& look, bool bPerspective);

    // The colour of the surface point p (view coordinates, the eye at the
    // origin looking down -z) with unit normal n. Inline: it runs for every pixel.
    RRgba Shade(const double p[3], const double n[3], const RRgba& color) const
    {
        double rgb[3] = {color[0] * kPerByte, color[1] * kPerByte, color[2] * kPerByte};
        if (m_look.lit) {
            const double diffuse = kAmbient + kDiffuse * std::max(Dot(n, kLight), 0.0);
            const double highlight = m_look.specular ? Highlight(p, n) : 0.0;
            for (double& c : rgb) c = c * diffuse + highlight;
        }
        if (m_look.fog) {
            const double f = std::clamp((-p[2] - m_look.fogNear) * m_perFogDepth, 0.0, 1.0) * m_look.fogAmount;
            for (int k = 0; k < 3; ++k) rgb[k] += (m_fogColor[k] - rgb[k]) * f;
        }
        return {ToByte(rgb[0]), ToByte(rgb[1]), ToByte(rgb[2]), color[3]};
    }

private:
    static constexpr double kLight[3] = {0.324443, 0.486664, 0.811107}; // unit
    static constexpr double kAmbient = 0.3;
    static constexpr double kDiffuse = 0.7;
    static constexpr double kSpecular = 0.5;
    static constexpr double kShininess = 40.0;
    static constexpr double kPerByte = 1.0 / 255.0;

    static double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
    // As the card stores a colour channel of 0..1 into 8 bits.
    static uint8_t ToByte(double channel) { return static_cast<uint8_t>(std::clamp(channel, 0.0, 1.0) * 255.0 + 0.5); }
    double Highlight(const double p[3], const double n[3]) const;

    RFrameLook m_look;
    bool m_perspective;
    double m_perFogDepth;
    double m_fogColor[3];
};
