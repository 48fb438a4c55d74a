#pragma once
#include "model/RGB.h"
#include "view/BallStickRaycaster.h"
#include "view/ImpostorShaders.h"
#include "view/OcclusionCulling.h"
#include "view/SceneGeometry.h"
#include "view/ViewProjection.h"

#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>

#include <array>
#include <map>
#include <memory>
#include <vector>

// Per-frame settings of the drawing; everything else was uploaded before.
struct RFrameLook {
    bool lit = true;
    bool specular = false;
    bool fog = false;
    RRGB fogColor;
    float fogNear = 0.0f, fogFar = 1.0f, fogAmount = 0.0f;
};

// Draws uploaded scenes with OpenGL 3.3 core: ball and stick impostors,
// lines for wires and cell edges. The widget's context must be current for
// every call.
//
// With a software renderer, the opaque balls, sticks and lines are drawn on
// the processor instead into one picture with its normals and depths, which
// the card shades; ZELVANE_DRAW_ON_CARD=1 in the environment keeps them on
// the card.
class TSceneRenderer : protected QOpenGLFunctions_3_3_Core {
public:
    enum ESlot { SLOT_REGULAR = 0, SLOT_FAST = 1 };

    // False when the context offers no 3.3 core functions or a shader fails.
    bool Initialize();
    void Release();

    void Upload(ESlot slot, const RSceneGeometry& scene);
    void UploadMarks(const std::vector<RSphereInstance>& marks);
    // Into the bound framebuffer of width x height device pixels. The scene
    // must be the one last uploaded into the slot: of its opaque balls and
    // sticks, each frame sends only those that may show.
    void Draw(ESlot slot, const RSceneGeometry& scene, const TViewProjection& projection, const RFrameLook& look,
              int width, int height);

private:
    enum EKind { KIND_BALL, KIND_STICK, KIND_LINE, KIND_PICTURE };
    // One buffer of records, read as sprites (one vertex each) or as instanced quads.
    struct RBatch {
        GLuint vbo = 0;
        GLuint spriteVao = 0;
        GLuint quadVao = 0;
        GLsizei count = 0;
        float maxExtent = 0.0f; // angstroms across the largest item
        float maxRadius = 0.0f; // of the thickest item
    };
    struct RSlotBatches {
        RBatch balls, translucentBalls, sticks, translucentSticks, lines;
    };
    struct RFrame {
        const TViewProjection& projection;
        const RFrameLook& look;
        RShaderOptions options;
        int width, height;
        double pixelsPerPlaneUnit;
        double planeUnitsPerAngstrom; // at the nearest point of the structure
    };

    // Compiled on first use; null when it does not compile.
    QOpenGLShaderProgram* Program(EKind kind, const RShaderOptions& options);
    void CreateBatch(RBatch& batch, EKind kind);
    void SetAttributes(EKind kind, bool bInstanced);
    template <class T>
    void Fill(RBatch& batch, const std::vector<T>& items, GLenum usage = GL_STATIC_DRAW);
    template <class T>
    static void SetSizes(RBatch& batch, const std::vector<T>& items);
    // Sends what may show of the slot's opaque balls and sticks, unless it was sent for this very view.
    void SendVisible(ESlot slot, const RSceneGeometry& scene, const RFrame& frame);
    // The same, with the lines, drawn into a picture, which is sent instead.
    void SendPicture(ESlot slot, const RSceneGeometry& scene, const RFrame& frame);
    void DrawPicture(const RFrame& frame);
    // What a frame needs of the slot's opaque balls and sticks; false when it was sent already.
    bool NeedsSending(ESlot slot, const RFrame& frame);
    // The opaque sticks of the view last sent: none when they are too thin to show.
    const std::vector<RStickInstance>& SentSticks(const RSceneGeometry& scene) const;
    void SetUniforms(QOpenGLShaderProgram& program, const RFrame& frame);
    void DrawImpostors(EKind kind, const RBatch& batch, const RFrame& frame);
    // Sticks thinner than about a pixel are left out.
    static bool SticksShow(const RBatch& batch, const RFrame& frame);
    void DrawSticks(const RBatch& batch, const RFrame& frame);
    void DrawLines(const RBatch& batch, const RFrame& frame);

    bool m_ready = false;
    bool m_onProcessor = false;
    std::map<unsigned, std::unique_ptr<QOpenGLShaderProgram>> m_programs;
    GLuint m_cornerVbo = 0;
    float m_maxPointSize = 1.0f;
    std::array<RSlotBatches, 2> m_slots;
    RBatch m_marks;

    TOcclusionCulling m_culling;
    TBallStickRaycaster m_raycaster;
    GLuint m_pictureTextures[3] = {0, 0, 0}; // colours, normals, depths
    GLuint m_emptyVao = 0;
    int m_pictureWidth = 0, m_pictureHeight = 0;
    struct RSentView {
        int slot = -1; // none
        std::array<float, 16> view{}, proj{};
        int width = 0, height = 0;
        bool sticks = false;
        bool operator==(const RSentView&) const = default;
    } m_sent;
};
