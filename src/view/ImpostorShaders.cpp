#include "view/ImpostorShaders.h"

#include <initializer_list>

namespace {

const char* const kCommon = R"GLSL(
    uniform mat4 uView;
    uniform mat4 uProj;
    uniform vec3 uFogColor;
    uniform float uFogNear;
    uniform float uFogFar;
    uniform float uFogAmount;

    vec3 Fogged(vec3 rgb, float depth) {
#ifdef FOG
        float f = clamp((depth - uFogNear) / max(uFogFar - uFogNear, 1e-6), 0.0, 1.0) * uFogAmount;
        return mix(rgb, uFogColor, f);
#else
        return rgb;
#endif
    }
)GLSL";

// Positions on the view plane: x/-z, y/-z in perspective, x, y otherwise.
const char* const kVertexCommon = R"GLSL(
    // Circle on the view plane that holds a ball; radius -1 when the ball reaches the eye.
    vec3 PlaneCircle(vec3 c, float r) {
#ifdef PERSPECTIVE
        float z = -c.z;
        float d2 = z * z - r * r;
        if (z <= 0.0 || d2 <= 1e-6 * z * z) return vec3(0.0, 0.0, -1.0);
        vec2 extent = r * sqrt(c.xy * c.xy + d2) / d2;
        return vec3(c.xy * z / d2, length(extent));
#else
        return vec3(c.xy, r);
#endif
    }

    vec2 PlaneToNdc(vec2 t) { return vec2(t.x * uProj[0][0], t.y * uProj[1][1]); }

    void Cull() {
        gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
        gl_PointSize = 1.0;
    }

#ifdef SPRITES
    // Sprites are clipped by their centre, so they are drawn into a viewport
    // enlarged by half the largest sprite; uGuardScale maps into it.
    uniform vec2 uGuardScale;
    uniform float uPixelsPerPlaneUnit;

    void Place(vec2 lo, vec2 hi) {
        gl_Position = vec4(PlaneToNdc((lo + hi) * 0.5) * uGuardScale, 0.0, 1.0);
        gl_PointSize = max(hi.x - lo.x, hi.y - lo.y) * uPixelsPerPlaneUnit + 1.0;
    }
#else
    // Corners (-1,-1), (1,-1), (-1,1), (1,1) of the quad, as a triangle strip.
    layout(location = 7) in vec2 aCorner;
#endif
)GLSL";

// The fragment's own position on the view plane, from its window position,
// and a ray through it that starts just in front of the object, which keeps
// the intersection arithmetic accurate far from the eye.
const char* const kFragmentCommon = R"GLSL(
    uniform vec2 uViewportSize;
    out vec4 fragColor;

    void ViewRay(vec3 near, float reach, out vec3 ro, out vec3 rd) {
        vec2 ndc = gl_FragCoord.xy / uViewportSize * 2.0 - 1.0;
        vec2 plane = ndc / vec2(uProj[0][0], uProj[1][1]);
#ifdef PERSPECTIVE
        rd = normalize(vec3(plane, -1.0));
        ro = rd * max(dot(near, rd) - reach, 0.0);
#else
        rd = vec3(0.0, 0.0, -1.0);
        ro = vec3(plane, near.z + reach);
#endif
    }

    // Only z and w of the projection depend on the point here.
    float WindowDepth(float z) {
        return (uProj[2][2] * z + uProj[3][2]) / (uProj[2][3] * z + uProj[3][3]) * 0.5 + 0.5;
    }

    // Entry distance into a ball, or -1.
    float BallHit(vec3 ro, vec3 rd, vec3 c, float r) {
        vec3 oc = ro - c;
        float b = dot(oc, rd);
        vec3 q = oc - b * rd;
        float h = r * r - dot(q, q);
        if (h < 0.0) return -1.0;
        return -b - sqrt(h);
    }

    void Shade(vec3 p, vec3 n, vec4 color) {
        vec3 rgb = color.rgb;
#ifdef LIT
        const vec3 light = vec3(0.324443, 0.486664, 0.811107); // unit, from the upper right front
        rgb *= 0.3 + 0.7 * max(dot(n, light), 0.0);
#ifdef SPECULAR
#ifdef PERSPECTIVE
        vec3 toEye = normalize(-p);
#else
        vec3 toEye = vec3(0.0, 0.0, 1.0);
#endif
        rgb += vec3(0.5 * pow(max(dot(n, normalize(light + toEye)), 0.0), 40.0));
#endif
#endif
        fragColor = vec4(Fogged(rgb, -p.z), color.a);
        gl_FragDepth = WindowDepth(p.z);
    }
)GLSL";

const char* const kBallVertex = R"GLSL(
    layout(location = 0) in vec4 aBall;
    layout(location = 1) in vec4 aColor;
    flat out vec4 vBall;
    flat out vec4 vColor;

    void main() {
        vBall = vec4((uView * vec4(aBall.xyz, 1.0)).xyz, aBall.w);
        vColor = aColor;
        vec3 circle = PlaneCircle(vBall.xyz, vBall.w);
        if (circle.z < 0.0) {
            Cull();
            return;
        }
#ifdef SPRITES
        Place(circle.xy - circle.z, circle.xy + circle.z);
#else
        gl_Position = vec4(PlaneToNdc(circle.xy + aCorner * circle.z), 0.0, 1.0);
#endif
    }
)GLSL";

const char* const kBallFragment = R"GLSL(
    flat in vec4 vBall;
    flat in vec4 vColor;

    void main() {
        vec3 ro, rd;
        ViewRay(vBall.xyz, vBall.w + 1.0, ro, rd);
        float t = BallHit(ro, rd, vBall.xyz, vBall.w);
        if (t < 0.0) discard;
        vec3 p = ro + t * rd;
        Shade(p, (p - vBall.xyz) / vBall.w, vColor);
    }
)GLSL";

// A stick is a capsule; it is covered by the hull of its two end balls' circles.
const char* const kStickVertex = R"GLSL(
    layout(location = 0) in vec3 aFrom;
    layout(location = 1) in vec3 aTo;
    layout(location = 2) in vec2 aRadiusOffset;
    layout(location = 3) in vec4 aColor;
    flat out vec4 vFrom; // w: radius
    flat out vec3 vTo;
    flat out vec4 vColor;

    void main() {
        vec3 a = (uView * vec4(aFrom, 1.0)).xyz;
        vec3 b = (uView * vec4(aTo, 1.0)).xyz;
        float r = aRadiusOffset.x;
        if (aRadiusOffset.y != 0.0) {
#ifdef PERSPECTIVE
            vec3 sight = -(a + b) * 0.5;
#else
            vec3 sight = vec3(0.0, 0.0, 1.0);
#endif
            vec3 side = cross(b - a, sight);
            float len = length(side);
            if (len > 1e-8) {
                a += side / len * aRadiusOffset.y;
                b += side / len * aRadiusOffset.y;
            }
        }
        vFrom = vec4(a, r);
        vTo = b;
        vColor = aColor;
        vec3 ca = PlaneCircle(a, r);
        vec3 cb = PlaneCircle(b, r);
        if (ca.z < 0.0 || cb.z < 0.0) {
            Cull();
            return;
        }
#ifdef SPRITES
        Place(min(ca.xy - ca.z, cb.xy - cb.z), max(ca.xy + ca.z, cb.xy + cb.z));
#else
        vec2 d = cb.xy - ca.xy;
        float l = length(d);
        d = l > 1e-9 ? d / l : vec2(1.0, 0.0);
        vec2 n = vec2(-d.y, d.x);
        vec2 along = aCorner.x < 0.0 ? ca.xy - d * ca.z : cb.xy + d * cb.z;
        gl_Position = vec4(PlaneToNdc(along + n * (max(ca.z, cb.z) * aCorner.y)), 0.0, 1.0);
#endif
    }
)GLSL";

const char* const kStickFragment = R"GLSL(
    flat in vec4 vFrom;
    flat in vec3 vTo;
    flat in vec4 vColor;

    void main() {
        vec3 from = vFrom.xyz;
        float r = vFrom.w;
        vec3 ro, rd;
        ViewRay(from.z > vTo.z ? from : vTo, length(vTo - from) + r + 1.0, ro, rd);
        float best = 1e30;
        vec3 normal = vec3(0.0, 0.0, 1.0);
        vec3 ba = vTo - from;
        vec3 oa = ro - from;
        float baba = dot(ba, ba);
        float bard = dot(ba, rd);
        float baoa = dot(ba, oa);
        float a = baba - bard * bard;
        if (a > 1e-8 * baba) {
            float b = baba * dot(rd, oa) - baoa * bard;
            float c = baba * dot(oa, oa) - baoa * baoa - r * r * baba;
            float h = b * b - a * c;
            if (h >= 0.0) {
                float t = (-b - sqrt(h)) / a;
                float y = baoa + t * bard;
                if (y > 0.0 && y < baba) {
                    best = t;
                    normal = (oa + t * rd - ba * (y / baba)) / r;
                }
            }
        }
        float tFrom = BallHit(ro, rd, from, r);
        if (tFrom >= 0.0 && tFrom < best) {
            best = tFrom;
            normal = (ro + tFrom * rd - from) / r;
        }
        float tTo = BallHit(ro, rd, vTo, r);
        if (tTo >= 0.0 && tTo < best) {
            best = tTo;
            normal = (ro + tTo * rd - vTo) / r;
        }
        if (best == 1e30) discard;
        Shade(ro + best * rd, normal, vColor);
    }
)GLSL";

const char* const kLineVertex = R"GLSL(
    layout(location = 0) in vec3 aPosition;
    layout(location = 1) in vec4 aColor;
    out vec4 vColor;
    out float vDepth;

    void main() {
        vec4 v = uView * vec4(aPosition, 1.0);
        vColor = aColor;
        vDepth = -v.z;
        gl_Position = uProj * v;
    }
)GLSL";

const char* const kLineFragment = R"GLSL(
    in vec4 vColor;
    in float vDepth;
    out vec4 fragColor;

    void main() { fragColor = vec4(Fogged(vColor.rgb, vDepth), vColor.a); }
)GLSL";

// A picture of balls, sticks and lines drawn elsewhere, laid over the whole
// window by one triangle: base colours (alpha 0 where nothing was met),
// normals packed into 0..1 (alpha 1 for lines), and depths along the line of sight.
const char* const kPictureVertex = R"GLSL(
    void main() {
        gl_Position = vec4(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0, 0.0, 1.0);
    }
)GLSL";

const char* const kPictureFragment = R"GLSL(
    uniform sampler2D uColors;
    uniform sampler2D uNormals;
    uniform sampler2D uDepths;

    void main() {
        ivec2 pixel = ivec2(gl_FragCoord.xy);
        vec4 color = texelFetch(uColors, pixel, 0);
        if (color.a == 0.0) discard;
        float depth = texelFetch(uDepths, pixel, 0).r;
        vec2 plane = (gl_FragCoord.xy / uViewportSize * 2.0 - 1.0) / vec2(uProj[0][0], uProj[1][1]);
#ifdef PERSPECTIVE
        vec3 p = vec3(plane * depth, -depth);
#else
        vec3 p = vec3(plane, -depth);
#endif
        vec4 normal = texelFetch(uNormals, pixel, 0);
        if (normal.a > 0.5) { // a line, unlit as the line shader draws it
            fragColor = vec4(Fogged(color.rgb, depth), color.a);
            gl_FragDepth = WindowDepth(p.z);
        } else {
            Shade(p, normalize(normal.xyz * 2.0 - 1.0), color);
        }
    }
)GLSL";

std::string Source(const RShaderOptions& options, std::initializer_list<const char*> parts)
{
    std::string source = "#version 330 core\n";
    const std::pair<bool, const char*> defines[] = {{options.sprites, "SPRITES"},
                                                    {options.perspective, "PERSPECTIVE"},
                                                    {options.lit, "LIT"},
                                                    {options.specular, "SPECULAR"},
                                                    {options.fog, "FOG"}};
    for (const auto& [on, name] : defines)
        if (on) source += std::string("#define ") + name + "\n";
    for (const char* part : parts) source += part;
    return source;
}

} // namespace

namespace ImpostorShaders {
std::string BallVertex(const RShaderOptions& o) { return Source(o, {kCommon, kVertexCommon, kBallVertex}); }
std::string BallFragment(const RShaderOptions& o) { return Source(o, {kCommon, kFragmentCommon, kBallFragment}); }
std::string StickVertex(const RShaderOptions& o) { return Source(o, {kCommon, kVertexCommon, kStickVertex}); }
std::string StickFragment(const RShaderOptions& o) { return Source(o, {kCommon, kFragmentCommon, kStickFragment}); }
std::string LineVertex(const RShaderOptions& o) { return Source(o, {kCommon, kLineVertex}); }
std::string LineFragment(const RShaderOptions& o) { return Source(o, {kCommon, kLineFragment}); }
std::string PictureVertex() { return Source({}, {kPictureVertex}); }
std::string PictureFragment(const RShaderOptions& o)
{
    return Source(o, {kCommon, kFragmentCommon, kPictureFragment});
}
} // namespace ImpostorShaders
