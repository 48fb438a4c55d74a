#include "view/Shading.h"

#include <cstdio>

std::string TShading::GlslConstants()
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "#define LIGHT vec3(%.9g, %.9g, %.9g)\n#define AMBIENT %.9g\n#define DIFFUSE %.9g\n"
                  "#define SPECULAR_STRENGTH %.9g\n#define SHININESS %.9g\n",
                  kLight[0], kLight[1], kLight[2], kAmbient, kDiffuse, kSpecular, kShininess);
    return text;
}

TShading::TShading(const RFrameLook& look, bool bPerspective)
    : m_look(look), m_perspective(bPerspective),
      m_perFogDepth(1.0 / std::max(double{look.fogFar} - look.fogNear, 1e-6)),
      m_fogColor{look.fogColor.r * kPerByte, look.fogColor.g * kPerByte, look.fogColor.b * kPerByte}
{
}

double TShading::Highlight(const double p[3], const double n[3]) const
{
    const double eye = m_perspective ? std::sqrt(Dot(p, p)) : 1.0;
    const double toEye[3] = {m_perspective ? -p[0] / eye : 0.0, m_perspective ? -p[1] / eye : 0.0,
                             m_perspective ? -p[2] / eye : 1.0};
    double half[3] = {kLight[0] + toEye[0], kLight[1] + toEye[1], kLight[2] + toEye[2]};
    const double length = std::sqrt(Dot(half, half));
    for (double& h : half) h /= length;
    return kSpecular * std::pow(std::max(Dot(n, half), 0.0), kShininess);
}
