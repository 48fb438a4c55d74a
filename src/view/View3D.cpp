#include "view/View3D.h"
#include "view/ViewOverlay.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QSurfaceFormat>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kZoomPerStep = 1.1;

QSurfaceFormat CoreProfile33()
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    return format;
}

} // namespace

TView3D::TView3D(TViewScene& scene, TMainViewParam& param, bool bRotatable, QWidget* parent)
    : QOpenGLWidget(parent), m_scene(scene), m_param(param), m_bRotatable(bRotatable)
{
    setFormat(CoreProfile33());
    setMinimumSize(64, 64);
    m_wireTimer.setSingleShot(true);
    connect(&m_wireTimer, &QTimer::timeout, this, [this] {
        m_param.m_bForceWire = false;
        CameraMoved();
    });
}

TView3D::~TView3D() { ReleaseGL(); }

void TView3D::ReleaseGL()
{
    if (!m_glReady) return;
    makeCurrent();
    m_renderer.Release();
    doneCurrent();
    m_glReady = false;
    m_uploaded = {0, 0};
    m_marksUploaded = 0;
}

void TView3D::initializeGL()
{
    // A new context (the pane moved to another window) starts from scratch.
    ReleaseGL();
    m_glReady = m_renderer.Initialize();
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &TView3D::ReleaseGL, Qt::UniqueConnection);
}

void TView3D::resizeGL(int, int)
{
    if (!m_bFitPending) return;
    m_bFitPending = false;
    FitToWindow();
}

TViewProjection TView3D::Projection() const
{
    return TViewProjection(m_camera, m_param.m_dFactorZoom, m_param.m_bPerspect, width(), height(), m_scene.Bounds());
}

RFrameLook TView3D::Look(const TViewProjection& projection) const
{
    RFrameLook look;
    look.lit = m_param.m_bDrawGradient;
    look.specular = m_param.m_bSpecular;
    const TModel* model = m_scene.Model();
    look.fog = m_param.m_bFog && model && model->GetAtomCount() >= m_param.m_nFogMinAtom;
    look.fogColor = m_param.m_rgbBack;
    const RBoundingSphere& bounds = m_scene.Bounds();
    const double depth = -projection.WorldToView(bounds.center).z;
    look.fogNear = static_cast<float>(depth - bounds.radius);
    look.fogFar = static_cast<float>(depth + bounds.radius);
    look.fogAmount = static_cast<float>(m_param.m_dFogDensity);
    return look;
}

void TView3D::Upload(TSceneRenderer::ESlot slot, bool bFastWires)
{
    if (m_uploaded[slot] != m_scene.Version()) {
        m_renderer.Upload(slot, m_scene.Geometry(bFastWires));
        m_uploaded[slot] = m_scene.Version();
    }
    if (m_marksUploaded != m_scene.MarksVersion()) {
        m_renderer.UploadMarks(m_scene.Marks());
        m_marksUploaded = m_scene.MarksVersion();
    }
}

void TView3D::paintGL()
{
    QOpenGLFunctions* gl = context()->functions();
    const RRGB& back = m_param.m_rgbBack;
    gl->glDisable(GL_SCISSOR_TEST);
    gl->glDisable(GL_STENCIL_TEST);
    gl->glClearColor(back.r / 255.0f, back.g / 255.0f, back.b / 255.0f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const TViewProjection projection = Projection();
    const bool fast = m_scene.WantsFastWires();
    if (m_glReady) {
        const auto slot = fast ? TSceneRenderer::SLOT_FAST : TSceneRenderer::SLOT_REGULAR;
        Upload(slot, fast);
        const qreal ratio = devicePixelRatioF();
        const int pixelsWide = static_cast<int>(width() * ratio), pixelsHigh = static_cast<int>(height() * ratio);
        m_renderer.Draw(slot, m_scene.Geometry(fast), projection, Look(projection), pixelsWide, pixelsHigh);
    }
    QPainter painter(this);
    if (!m_glReady) painter.drawText(rect(), Qt::AlignCenter, tr("OpenGL 3.3 is not available."));
    PaintOverlay(painter, m_scene.Model(), m_scene.Geometry(fast).constrainedAtoms, m_param, projection);
    PaintExtras(painter);
}

void TView3D::CameraMoved()
{
    emit CameraChanged();
    update();
}

void TView3D::SetCamera(const TCamera& camera)
{
    m_camera = camera;
    CameraMoved();
}

void TView3D::ResetCamera()
{
    m_camera = TCamera::Create({0, 0, 1}, {0, 0, 0}, {0, 1, 0});
    // A pane not shown yet fits again once it has its real size.
    m_bFitPending = !isVisible();
    FitToWindow();
}

void TView3D::FitToWindow()
{
    RVector3 center;
    const double zoom = m_scene.ZoomToFit(Projection(), center);
    m_param.m_dFactorZoom = std::clamp(zoom, TViewParam::kMinZoom, TViewParam::kMaxZoom);
    m_camera.MoveTo(center);
    CameraMoved();
}

void TView3D::LookFrom(const RViewDirection& direction)
{
    m_camera.LookFrom(direction.toViewer, direction.up);
    FitToWindow();
}

void TView3D::RotateCamera(double dx, double dy)
{
    m_camera.Rotate(dx, dy, m_iRotateMode);
    CameraMoved();
}

void TView3D::ShiftCamera(double dx, double dy)
{
    m_camera.Shift(dx, dy, Projection().AngstromPerPixel());
    CameraMoved();
}

void TView3D::Zoom(double steps)
{
    m_param.AddFactorZoom(m_param.m_dFactorZoom * (std::pow(kZoomPerStep, steps) - 1.0));
    const TModel* model = m_scene.Model();
    if (model && model->GetAtomCount() > m_param.m_iMinNumAtomWireModelZoom) {
        m_param.m_bForceWire = true;
        m_wireTimer.start(m_param.m_iTimeWireModelZoom);
    }
    CameraMoved();
}

int TView3D::SelectAtom(const QPoint& pixel) { return m_scene.Pick(Projection(), pixel.x() + 0.5, pixel.y() + 0.5); }

void TView3D::mousePressEvent(QMouseEvent* event)
{
    m_pressPos = m_lastPos = event->position().toPoint();
    m_moved = false;
    const bool shift = event->button() == Qt::RightButton ||
                       (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier));
    m_drag = shift ? DRAG_SHIFT : (event->button() == Qt::LeftButton ? DRAG_ROTATE : DRAG_NONE);
}

void TView3D::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag == DRAG_NONE) return;
    const QPoint pos = event->position().toPoint();
    if (!m_moved && (pos - m_pressPos).manhattanLength() <= kClickSlop) return;
    m_moved = true;
    const QPoint delta = pos - m_lastPos;
    m_lastPos = pos;
    if (!m_bRotatable) return;
    if (m_drag == DRAG_ROTATE) RotateCamera(delta.x(), delta.y());
    else ShiftCamera(delta.x(), delta.y());
}

void TView3D::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_drag == DRAG_ROTATE && !m_moved && event->button() == Qt::LeftButton;
    m_drag = DRAG_NONE;
    if (!click) return;
    const int atom = SelectAtom(event->position().toPoint());
    if (atom >= 0) emit AtomPicked(atom);
}

void TView3D::wheelEvent(QWheelEvent* event)
{
    Zoom(event->angleDelta().y() / 120.0);
    event->accept();
}
