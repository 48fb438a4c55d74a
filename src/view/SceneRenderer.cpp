#include "view/SceneRenderer.h"
#include "view/ImpostorShaders.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr GLuint kCornerLocation = 7;


const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

float Extent(const RSphereInstance& ball) { return 2.0f * ball.radius; }

float Extent(const RStickInstance& stick)
{
    const float dx = stick.to[0] - stick.from[0], dy = stick.to[1] - stick.from[1], dz = stick.to[2] - stick.from[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz) + 2.0f * stick.radius;
}

float Radius(const RSphereInstance& ball) { return ball.radius; }
float Radius(const RStickInstance& stick) { return stick.radius; }

// Sticks thinner than this many pixels are left out: they would not show,
// and each costs as much as a ball.
constexpr double kThinnestStickPixels = 0.5;

// Mesa's software renderers; others run on a graphics card.
bool IsSoftwareRenderer(const char* renderer)
{
    const QByteArray name = QByteArray(renderer ? renderer : "").toLower();
    return name.contains("llvmpipe") || name.contains("softpipe") || name.contains("software");
}

} // namespace

bool TSceneRenderer::Initialize()
{
    if (!initializeOpenGLFunctions()) return false;
    m_onProcessor = IsSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER))) &&
                    qgetenv("ZELVANE_DRAW_ON_CARD") != "1";
    if (m_onProcessor && !Program(KIND_PICTURE, {})) return false;
    // The programs most frames use, compiled now to find out early whether the shaders work here.
    RShaderOptions usual;
    usual.sprites = true;
    if (!Program(KIND_BALL, usual) || !Program(KIND_STICK, usual) || !Program(KIND_LINE, usual)) return false;
    GLfloat pointSizes[2] = {1.0f, 1.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, pointSizes);
    m_maxPointSize = pointSizes[1];

    constexpr float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenBuffers(1, &m_cornerVbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_cornerVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    for (RSlotBatches& slot : m_slots) {
        CreateBatch(slot.balls, KIND_BALL);
        CreateBatch(slot.translucentBalls, KIND_BALL);
        CreateBatch(slot.sticks, KIND_STICK);
        CreateBatch(slot.translucentSticks, KIND_STICK);
        CreateBatch(slot.lines, KIND_LINE);
    }
    CreateBatch(m_marks, KIND_BALL);
    glGenVertexArrays(1, &m_emptyVao);
    glGenTextures(3, m_pictureTextures);
    for (GLuint texture : m_pictureTextures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    m_ready = true;
    return true;
}

QOpenGLShaderProgram* TSceneRenderer::Program(EKind kind, const RShaderOptions& wanted)
{
    RShaderOptions options = wanted;
    if (kind == KIND_LINE) { // lines only care about fog
        options = {};
        options.fog = wanted.fog;
    }
    if (kind == KIND_PICTURE) options.sprites = false;
    std::unique_ptr<QOpenGLShaderProgram>& program = m_programs[kind * 32u + options.Key()];
    if (program) return program.get();
    using namespace ImpostorShaders;
    const std::string vertex = kind == KIND_BALL    ? BallVertex(options)
                               : kind == KIND_STICK ? StickVertex(options)
                               : kind == KIND_LINE  ? LineVertex(options)
                                                    : PictureVertex();
    const std::string fragment = kind == KIND_BALL    ? BallFragment(options)
                                 : kind == KIND_STICK ? StickFragment(options)
                                 : kind == KIND_LINE  ? LineFragment(options)
                                                      : PictureFragment(options);
    auto built = std::make_unique<QOpenGLShaderProgram>();
    if (!built->addShaderFromSourceCode(QOpenGLShader::Vertex, vertex.c_str()) ||
        !built->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment.c_str()) || !built->link())
        return nullptr;
    program = std::move(built);
    return program.get();
}

void TSceneRenderer::Release()
{
    if (!m_ready) return;
    auto release = [this](RBatch& batch) {
        glDeleteVertexArrays(1, &batch.spriteVao);
        glDeleteVertexArrays(1, &batch.quadVao);
        glDeleteBuffers(1, &batch.vbo);
        batch = {};
    };
    for (RSlotBatches& slot : m_slots)
        for (RBatch* batch : {&slot.balls, &slot.translucentBalls, &slot.sticks, &slot.translucentSticks, &slot.lines})
            release(*batch);
    release(m_marks);
    glDeleteVertexArrays(1, &m_emptyVao);
    glDeleteTextures(3, m_pictureTextures);
    m_emptyVao = m_pictureTextures[0] = m_pictureTextures[1] = m_pictureTextures[2] = 0;
    m_pictureWidth = m_pictureHeight = 0;
    m_sent = {};
    glDeleteBuffers(1, &m_cornerVbo);
    m_programs.clear();
    m_ready = false;
}

void TSceneRenderer::SetAttributes(EKind kind, bool bInstanced)
{
    auto attribute = [this, bInstanced](GLuint location, GLint size, GLenum type, GLsizei stride, size_t offset) {
        glEnableVertexAttribArray(location);
        const GLboolean normalized = type == GL_UNSIGNED_BYTE ? GL_TRUE : GL_FALSE;
        glVertexAttribPointer(location, size, type, normalized, stride, Offset(offset));
        glVertexAttribDivisor(location, bInstanced ? 1 : 0);
    };
    switch (kind) {
    case KIND_BALL:
        attribute(0, 4, GL_FLOAT, sizeof(RSphereInstance), offsetof(RSphereInstance, center));
        attribute(1, 4, GL_UNSIGNED_BYTE, sizeof(RSphereInstance), offsetof(RSphereInstance, rgba));
        break;
    case KIND_STICK:
        attribute(0, 3, GL_FLOAT, sizeof(RStickInstance), offsetof(RStickInstance, from));
        attribute(1, 3, GL_FLOAT, sizeof(RStickInstance), offsetof(RStickInstance, to));
        attribute(2, 2, GL_FLOAT, sizeof(RStickInstance), offsetof(RStickInstance, radius));
        attribute(3, 4, GL_UNSIGNED_BYTE, sizeof(RStickInstance), offsetof(RStickInstance, rgba));
        break;
    case KIND_LINE:
        attribute(0, 3, GL_FLOAT, sizeof(RLineVertex), offsetof(RLineVertex, position));
        attribute(1, 4, GL_UNSIGNED_BYTE, sizeof(RLineVertex), offsetof(RLineVertex, rgba));
        break;
    case KIND_PICTURE: // made in the shader
        break;
    }
}

void TSceneRenderer::CreateBatch(RBatch& batch, EKind kind)
{
    glGenBuffers(1, &batch.vbo);
    glGenVertexArrays(1, &batch.spriteVao);
    glBindVertexArray(batch.spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, batch.vbo);
    SetAttributes(kind, false);
    if (kind == KIND_LINE) return;

    glGenVertexArrays(1, &batch.quadVao);
    glBindVertexArray(batch.quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_cornerVbo);
    glEnableVertexAttribArray(kCornerLocation);
    glVertexAttribPointer(kCornerLocation, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, batch.vbo);
    SetAttributes(kind, true);
}

template <class T>
void TSceneRenderer::Fill(RBatch& batch, const std::vector<T>& items, GLenum usage)
{
    glBindBuffer(GL_ARRAY_BUFFER, batch.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(items.size() * sizeof(T)), items.data(), usage);
    batch.count = static_cast<GLsizei>(items.size());
}

template <class T>
void TSceneRenderer::SetSizes(RBatch& batch, const std::vector<T>& items)
{
    batch.maxExtent = batch.maxRadius = 0.0f;
    for (const T& item : items) {
        batch.maxExtent = std::max(batch.maxExtent, Extent(item));
        batch.maxRadius = std::max(batch.maxRadius, Radius(item));
    }
}

void TSceneRenderer::Upload(ESlot slot, const RSceneGeometry& scene)
{
    if (!m_ready) return;
    RSlotBatches& batches = m_slots[slot];
    // Opaque balls and sticks are sent frame by frame.
    SetSizes(batches.balls, scene.spheres);
    SetSizes(batches.sticks, scene.sticks);
    if (m_sent.slot == slot) m_sent = {};
    Fill(batches.translucentBalls, scene.translucentSpheres);
    SetSizes(batches.translucentBalls, scene.translucentSpheres);
    Fill(batches.translucentSticks, scene.translucentSticks);
    SetSizes(batches.translucentSticks, scene.translucentSticks);
    // The processor draws lines into its picture.
    static const std::vector<RLineVertex> noLines;
    Fill(batches.lines, m_onProcessor ? noLines : scene.lines);
}

void TSceneRenderer::UploadMarks(const std::vector<RSphereInstance>& marks)
{
    if (!m_ready) return;
    Fill(m_marks, marks);
    SetSizes(m_marks, marks);
}

bool TSceneRenderer::NeedsSending(ESlot slot, const RFrame& frame)
{
    const RSentView view{slot,
                         frame.projection.ViewMatrix(),
                         frame.projection.ProjectionMatrix(),
                         frame.width,
                         frame.height,
                         SticksShow(m_slots[slot].sticks, frame)};
    if (view == m_sent) return false;
    m_sent = view;
    return true;
}

const std::vector<RStickInstance>& TSceneRenderer::SentSticks(const RSceneGeometry& scene) const
{
    static const std::vector<RStickInstance> none;
    return m_sent.sticks ? scene.sticks : none;
}

void TSceneRenderer::SendVisible(ESlot slot, const RSceneGeometry& scene, const RFrame& frame)
{
    if (!NeedsSending(slot, frame)) return;
    RSlotBatches& batches = m_slots[slot];
    m_culling.Cull(frame.projection, frame.width, frame.height, scene.spheres, SentSticks(scene));
    Fill(batches.balls, m_culling.Balls(), GL_STREAM_DRAW);
    Fill(batches.sticks, m_culling.Sticks(), GL_STREAM_DRAW);
}

void TSceneRenderer::SendPicture(ESlot slot, const RSceneGeometry& scene, const RFrame& frame)
{
    if (!NeedsSending(slot, frame)) return;
    m_raycaster.Draw(frame.projection, frame.width, frame.height, scene.spheres, SentSticks(scene),
                     scene.lines);
    const bool resized = frame.width != m_pictureWidth || frame.height != m_pictureHeight;
    m_pictureWidth = frame.width;
    m_pictureHeight = frame.height;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    auto send = [&](GLuint texture, GLint format, GLenum layout, GLenum type, const void* pixels) {
        glBindTexture(GL_TEXTURE_2D, texture);
        if (resized) glTexImage2D(GL_TEXTURE_2D, 0, format, frame.width, frame.height, 0, layout, type, pixels);
        else glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.width, frame.height, layout, type, pixels);
    };
    send(m_pictureTextures[0], GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, m_raycaster.Colors().data());
    send(m_pictureTextures[1], GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, m_raycaster.Normals().data());
    send(m_pictureTextures[2], GL_R32F, GL_RED, GL_FLOAT, m_raycaster.Depths().data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

void TSceneRenderer::DrawPicture(const RFrame& frame)
{
    QOpenGLShaderProgram* program = Program(KIND_PICTURE, frame.options);
    if (!program || m_pictureWidth == 0) return;
    SetUniforms(*program, frame);
    const char* const samplers[] = {"uColors", "uNormals", "uDepths"};
    for (int unit = 2; unit >= 0; --unit) {
        program->setUniformValue(samplers[unit], unit);
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, m_pictureTextures[unit]);
    }
    glBindVertexArray(m_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    for (int unit = 2; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

void TSceneRenderer::SetUniforms(QOpenGLShaderProgram& program, const RFrame& frame)
{
    program.bind();
    const std::array<float, 16> view = frame.projection.ViewMatrix();
    const std::array<float, 16> proj = frame.projection.ProjectionMatrix();
    glUniformMatrix4fv(program.uniformLocation("uView"), 1, GL_FALSE, view.data());
    glUniformMatrix4fv(program.uniformLocation("uProj"), 1, GL_FALSE, proj.data());
    program.setUniformValue("uViewportSize", static_cast<float>(frame.width), static_cast<float>(frame.height));
    const RFrameLook& look = frame.look;
    program.setUniformValue("uFogColor", look.fogColor.r / 255.0f, look.fogColor.g / 255.0f, look.fogColor.b / 255.0f);
    program.setUniformValue("uFogNear", look.fogNear);
    program.setUniformValue("uFogFar", look.fogFar);
    program.setUniformValue("uFogAmount", look.fogAmount);
}

void TSceneRenderer::DrawImpostors(EKind kind, const RBatch& batch, const RFrame& frame)
{
    if (batch.count == 0) return;
    const double spritePixels = batch.maxExtent * frame.planeUnitsPerAngstrom * frame.pixelsPerPlaneUnit + 1.0;
    RShaderOptions options = frame.options;
    options.sprites = spritePixels <= m_maxPointSize;
    QOpenGLShaderProgram* program = Program(kind, options);
    if (!program) return;
    SetUniforms(*program, frame);
    if (!options.sprites) {
        glBindVertexArray(batch.quadVao);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, batch.count);
        return;
    }
    const int guard = static_cast<int>(std::ceil(spritePixels / 2)) + 1;
    const int w = frame.width + 2 * guard, h = frame.height + 2 * guard;
    program->setUniformValue("uGuardScale", static_cast<float>(frame.width) / w, static_cast<float>(frame.height) / h);
    program->setUniformValue("uPixelsPerPlaneUnit", static_cast<float>(frame.pixelsPerPlaneUnit));
    glViewport(-guard, -guard, w, h);
    glBindVertexArray(batch.spriteVao);
    glDrawArrays(GL_POINTS, 0, batch.count);
    glViewport(0, 0, frame.width, frame.height);
}

bool TSceneRenderer::SticksShow(const RBatch& batch, const RFrame& frame)
{
    return batch.maxRadius * frame.planeUnitsPerAngstrom * frame.pixelsPerPlaneUnit >= kThinnestStickPixels;
}

void TSceneRenderer::DrawSticks(const RBatch& batch, const RFrame& frame)
{
    if (SticksShow(batch, frame)) DrawImpostors(KIND_STICK, batch, frame);
}

void TSceneRenderer::DrawLines(const RBatch& batch, const RFrame& frame)
{
    if (batch.count == 0) return;
    QOpenGLShaderProgram* program = Program(KIND_LINE, frame.options);
    if (!program) return;
    SetUniforms(*program, frame);
    glBindVertexArray(batch.spriteVao);
    glDrawArrays(GL_LINES, 0, batch.count);
}

void TSceneRenderer::Draw(ESlot slot, const RSceneGeometry& scene, const TViewProjection& projection,
                          const RFrameLook& look, int width, int height)
{
    if (!m_ready) return;
    const std::array<float, 16> proj = projection.ProjectionMatrix();
    // In perspective, sizes grow toward the eye: take the nearest depth drawn.
    const double nearest = std::max(projection.Near(), 1e-3);
    RShaderOptions options;
    options.perspective = projection.IsPerspective();
    options.lit = look.lit;
    options.specular = look.specular;
    options.fog = look.fog;
    const RFrame frame{projection, look, options, width, height, proj[5] * height / 2.0,
                       projection.IsPerspective() ? 1.1 / nearest : 1.0};
    if (m_onProcessor) SendPicture(slot, scene, frame);
    else SendVisible(slot, scene, frame);
    const RSlotBatches& batches = m_slots[slot];

    glViewport(0, 0, width, height);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (m_onProcessor) DrawPicture(frame);
    else {
        DrawImpostors(KIND_BALL, batches.balls, frame);
        DrawSticks(batches.sticks, frame);
        DrawLines(batches.lines, frame);
    }

    // Translucent things last, over everything opaque, without hiding each other.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE); // the image stays opaque
    glDepthMask(GL_FALSE);
    DrawSticks(batches.translucentSticks, frame);
    DrawImpostors(KIND_BALL, batches.translucentBalls, frame);
    DrawImpostors(KIND_BALL, m_marks, frame);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glUseProgram(0);
}
