#include "view/ViewOverlay.h"
#include "view/AnnotationText.h"
#include "view/DrawStyle.h"
#include "view/SceneBuilder.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace {

constexpr int kMaxLabels = 5000; // beyond this, labels are unreadable anyway
constexpr int kAxisLength = 32, kAxisMargin = 44;

QColor ToQColor(const RRGB& c, int alpha = 255) { return QColor(c.r, c.g, c.b, alpha); }

QString ToQString(const std::string& s) { return QString::fromStdString(s); }

// Position 1 puts the label at the upper right of the ball (radius in
// pixels), other positions centre it on the atom.
QRectF LabelRect(const QFontMetricsF& metrics, const QString& text, const QPointF& at, double radius, int position)
{
    const QSizeF size(metrics.horizontalAdvance(text) + 4, metrics.height());
    const QPointF topLeft = position == 1 ? at + QPointF(radius * 0.7, -radius * 0.7 - size.height())
                                          : at - QPointF(size.width() / 2, size.height() / 2);
    return {topLeft, size};
}

double BallRadiusInPixels(const RAtom& atom, const TMainViewParam& param, const TViewProjection& projection)
{
    return PickRadius(atom, param.m_eDrawMethod, param) / projection.AngstromPerPixel();
}

void PaintLabel(QPainter& painter, const QString& text, const QRectF& rect, const TViewParam& param)
{
    if (param.m_bAnnotationBG || param.m_bAnnotationBorder) {
        painter.setPen(param.m_bAnnotationBorder ? QPen(ToQColor(param.m_rgbText)) : Qt::NoPen);
        painter.setBrush(param.m_bAnnotationBG ? QBrush(ToQColor(param.m_rgbBack, 220)) : Qt::NoBrush);
        painter.drawRect(rect);
    }
    painter.setPen(ToQColor(param.m_rgbText));
    painter.drawText(rect, Qt::AlignCenter, text);
}

void PaintAnnotations(QPainter& painter, const TMainModel& model, const TMainViewParam& param,
                      const TViewProjection& projection)
{
    if (param.m_eAnnotation == ANNOTATION_NONE) return;
    QFont font = painter.font();
    font.setPointSize(7 + 2 * std::clamp(param.m_iAnnotationFont, 0, 8));
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    int drawn = 0;
    for (int i = 0; i < model.GetAtomCount() && drawn < kMaxLabels; ++i) {
        if (!IsAtomShown(model, param, i)) continue;
        const RVector3 p = projection.WorldToPixel(model.m_Atoms[i].GetPosition());
        if (p.x < 0 || p.y < 0 || p.x > projection.Width() || p.y > projection.Height() || p.z < 0 || p.z > 1) continue;
        const QString text = ToQString(AnnotationText(model, i, param.m_eAnnotation));
        const double radius = BallRadiusInPixels(model.m_Atoms[i], param, projection);
        PaintLabel(painter, text, LabelRect(metrics, text, QPointF(p.x, p.y), radius, param.m_iAnnotationPos), param);
        ++drawn;
    }
}

void PaintMarkNumbers(QPainter& painter, const TMainModel& model, const TMainViewParam& param,
                      const TViewProjection& projection)
{
    if (!param.ShowsMarks()) return;
    const QFontMetricsF metrics(painter.font());
    for (size_t slot = 0; slot < model.m_iSelectedAtom.size(); ++slot) {
        const int i = model.m_iSelectedAtom[slot];
        if (i < 0 || i >= model.GetAtomCount() || !IsAtomShown(model, param, i)) continue;
        const RVector3 p = projection.WorldToPixel(model.m_Atoms[i].GetPosition());
        const QString text = QString::number(slot + 1);
        // Lower right of the ball, clear of the annotation.
        const double radius = BallRadiusInPixels(model.m_Atoms[i], param, projection);
        const QRectF upperRight = LabelRect(metrics, text, QPointF(p.x, p.y), radius, 1);
        PaintLabel(painter, text, upperRight.translated(0, radius * 1.4 + upperRight.height()), param);
    }
}

// A small square on each constrained atom, filled when all three coordinates are fixed.
void PaintOptimisationFlags(QPainter& painter, const TMainModel& model, const std::vector<int32_t>& atoms,
                            const TMainViewParam& param, const TViewProjection& projection)
{
    constexpr double kHalf = 3.5;
    painter.setPen(QPen(ToQColor(param.m_rgbText), 1));
    for (int32_t i : atoms) {
        if (i >= model.GetAtomCount()) continue;
        const RAtom& atom = model.m_Atoms[i];
        const RVector3 p = projection.WorldToPixel(atom.GetPosition());
        painter.setBrush(atom.IsConstrainedAllDir() ? QBrush(ToQColor(param.m_rgbText)) : Qt::NoBrush);
        painter.drawRect(QRectF(p.x - kHalf, p.y - kHalf, 2 * kHalf, 2 * kHalf));
    }
}

// Small axes in the lower-left corner: a, b, c of the cell, or x, y, z.
void PaintAxes(QPainter& painter, const TMainModel* model, const TViewParam& param, const TViewProjection& projection)
{
    if (!param.m_bDrawAxis) return;
    const bool cell = model && model->m_Cell.m_bExist;
    struct RAxis {
        RVector3 direction;
        QString label;
        QColor color;
    };
    std::array<RAxis, 3> axes{{{{1, 0, 0}, "x", QColor(220, 0, 0)},
                                {{0, 1, 0}, "y", QColor(0, 170, 0)},
                                {{0, 0, 1}, "z", QColor(0, 0, 230)}}};
    if (cell)
        for (size_t i = 0; i < 3; ++i) {
            axes[i].direction = model->m_Cell.m_vector[i].GetNormalized();
            axes[i].label = QString(QChar('a' + static_cast<int>(i)));
        }
    // Farthest first, so the nearer axes are drawn over them.
    std::sort(axes.begin(), axes.end(), [&](const RAxis& a, const RAxis& b) {
        return a.direction * projection.Back() < b.direction * projection.Back();
    });
    const QPointF origin(kAxisMargin, projection.Height() - kAxisMargin);
    for (const RAxis& axis : axes) {
        const QPointF onScreen(axis.direction * projection.Right(), -(axis.direction * projection.Up()));
        const QPointF tip = origin + onScreen * kAxisLength;
        painter.setPen(QPen(axis.color, 2));
        painter.drawLine(origin, tip);
        painter.drawText(tip + (tip - origin) * 0.25 + QPointF(-3, 4), axis.label);
    }
}

void PaintInformation(QPainter& painter, const TMainModel* model, const TMainViewParam& param, int height)
{
    QStringList lines;
    if (param.m_bDrawInformation) {
        lines << ToQString(param.m_title);
        if (model) {
            lines << QString("%1 atoms, %2 bonds").arg(model->GetAtomCount()).arg(model->GetBondCount());
            double a, b, c, alpha, beta, gamma;
            if (param.m_bShowInfoCell && model->m_Cell.GetLengthAngles(a, b, c, alpha, beta, gamma))
                lines << QString("a %1 b %2 c %3, %4 %5 %6")
                             .arg(a, 0, 'f', 3).arg(b, 0, 'f', 3).arg(c, 0, 'f', 3)
                             .arg(alpha, 0, 'f', 2).arg(beta, 0, 'f', 2).arg(gamma, 0, 'f', 2);
            if (param.m_bShowInfoVolume && model->m_Cell.m_bExist)
                lines << QString("V %1 A^3").arg(model->GetVolume(), 0, 'f', 3);
        }
    }
    painter.setPen(ToQColor(param.m_rgbText));
    const QFontMetricsF metrics(painter.font());
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QPointF(6, 4 + metrics.ascent() + i * metrics.height()), lines[i]);
    if (!param.m_message.empty())
        painter.drawText(QPointF(6, height - 6 - metrics.descent()), ToQString(param.m_message));
}

} // namespace

void PaintOverlay(QPainter& painter, const TMainModel* model, const std::vector<int32_t>& constrainedAtoms,
                  const TMainViewParam& param, const TViewProjection& projection)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (model) {
        PaintOptimisationFlags(painter, *model, constrainedAtoms, param, projection);
        PaintAnnotations(painter, *model, param, projection);
        PaintMarkNumbers(painter, *model, param, projection);
    }
    PaintAxes(painter, model, param, projection);
    PaintInformation(painter, model, param, projection.Height());
}

void PaintSelectionRectangle(QPainter& painter, const RScreenPoint& from, const RScreenPoint& to,
                             const TViewParam& param)
{
    painter.setPen(QPen(ToQColor(param.m_rgbText), 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(from.x, from.y), QPoint(to.x, to.y)).normalized());
}
