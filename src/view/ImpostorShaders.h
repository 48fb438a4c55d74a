#pragma once
#include <string>

// GLSL 3.30 sources. Every ball and stick is one small record; its vertex
// stage places a screen-facing square or quad that covers it, and the
// fragments are ray-traced against the exact sphere or capsule.
//
// Two ways to place them: as point sprites (one vertex each; by far the
// cheapest for software renderers, but limited to the largest point size)
// or as instanced quads (any size). The drawing options are compiled in
// rather than tested per pixel, which software renderers would pay for.
struct RShaderOptions {
    bool sprites = false;
    bool perspective = false;
    bool lit = true;
    bool specular = false;
    bool fog = false;

    // A small number that tells the combinations apart.
    unsigned Key() const { return sprites | perspective << 1 | lit << 2 | specular << 3 | fog << 4; }
};

namespace ImpostorShaders {
std::string BallVertex(const RShaderOptions& options);
std::string BallFragment(const RShaderOptions& options);
std::string StickVertex(const RShaderOptions& options);
std::string StickFragment(const RShaderOptions& options);
std::string LineVertex(const RShaderOptions& options);
std::string LineFragment(const RShaderOptions& options);
// Shades a picture of balls and sticks ray cast on the processor over the whole window.
std::string PictureVertex();
std::string PictureFragment(const RShaderOptions& options);
} // namespace ImpostorShaders
