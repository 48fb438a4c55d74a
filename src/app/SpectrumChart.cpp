#include "app/SpectrumChart.h"
#include "model/AtomicFile.h"
#include "model/Message.h"

#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLocale>
#include <QPushButton>
#include <QUrl>
#include <QLineEdit>
#include <QLineSeries>
#include <QMouseEvent>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

TSpectrumChart::TSpectrumChart(QWidget* parent) : QWidget(parent), m_chart(new QChart), m_view(new QChartView(m_chart))
{
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->viewport()->installEventFilter(this);
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

void TSpectrumChart::Clear()
{
    m_chart->removeAllSeries();
    for (QAbstractAxis* axis : m_chart->axes()) {
        m_chart->removeAxis(axis);
        delete axis;
    }
    m_csvX.clear();
    m_csvColumns.clear();
    m_csvSticks.clear();
}

void TSpectrumChart::AddCurve(const std::vector<float>& x, const std::vector<float>& y, const QString& name)
{
    auto* series = new QLineSeries;
    series->setName(name);
    QList<QPointF> points;
    for (size_t i = 0; i < x.size() && i < y.size(); ++i) points.append(QPointF(x[i], y[i]));
    series->replace(points);
    m_chart->addSeries(series);
    if (m_csvX.empty()) m_csvX = x;
    m_csvColumns.push_back(y);
}

void TSpectrumChart::AddSticks(const std::vector<RSpectrumLine>& sticks, double base, const QString& name)
{
    auto* series = new QLineSeries;
    series->setName(name);
    QList<QPointF> points;
    for (const RSpectrumLine& stick : sticks)
        points << QPointF(stick.x, base) << QPointF(stick.x, base + stick.intensity) << QPointF(stick.x, base);
    series->replace(points);
    if (m_csvSticks.empty()) m_csvSticks = sticks;
    m_chart->addSeries(series);
}

void TSpectrumChart::SetAxes(double xMin, double xMax, double yMin, double yMax, bool reverseX, const QString& xTitle,
                             const QString& yTitle)
{
    auto* x = new QValueAxis;
    auto* y = new QValueAxis;
    x->setRange(std::min(xMin, xMax), std::max(xMin, xMax));
    x->setReverse(reverseX);
    x->setTitleText(xTitle);
    y->setRange(yMin, yMax);
    y->setTitleText(yTitle);
    m_chart->addAxis(x, Qt::AlignBottom);
    m_chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries* series : m_chart->series()) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
}

void TSpectrumChart::SetYTicks(int count, const QString& format)
{
    for (QAbstractAxis* axis : m_chart->axes(Qt::Vertical))
        if (auto* values = qobject_cast<QValueAxis*>(axis)) {
            values->setTickCount(count);
            values->setLabelFormat(format);
        }
}

void TSpectrumChart::SetTitle(const QString& title) { m_chart->setTitle(title); }

bool TSpectrumChart::ExportCsv(const std::string& file, char separator) const
{
    if (!m_csvColumns.empty()) return WriteFileAtomically(file, SpectrumCsv(m_csvX, m_csvColumns, separator));
    std::vector<float> x, heights;
    for (const RSpectrumLine& stick : m_csvSticks) {
        x.push_back(static_cast<float>(stick.x));
        heights.push_back(static_cast<float>(stick.intensity));
    }
    return WriteFileAtomically(file, SpectrumCsv(x, {heights}, separator));
}

std::string TSpectrumChart::OpenCsvExternally() const
{
    const std::string file = QDir::temp().filePath("temp.csv").toStdString();
    if (!ExportCsv(file, CsvSeparator())) {
        ShowMessage("ERROR: Cannot write " + file, EMsgType::Error);
        return {};
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file))))
        ShowMessage("No program is set up to open " + file, EMsgType::Warning);
    return file;
}

QWidget* TSpectrumChart::CreateExportButtons(const QString& baseName)
{
    auto* buttons = new QWidget;
    auto* layout = new QVBoxLayout(buttons);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto add = [&](const QString& text, auto action) {
        auto* button = new QPushButton(text);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, action);
    };
    add(tr("Export..."), [this, baseName] {
        const QString file = QFileDialog::getSaveFileName(this, tr("Export"), baseName + ".csv", "CSV(*.csv)");
        if (!file.isEmpty() && !ExportCsv(file.toStdString(), CsvSeparator()))
            ShowMessage("ERROR: Cannot write " + file.toStdString(), EMsgType::Error);
    });
    add(tr("Open Excel"), [this] { OpenCsvExternally(); });
    add(tr("Copy Image"), [this] { QGuiApplication::clipboard()->setPixmap(m_view->grab()); });
    add(tr("Export Image"), [this, baseName] {
        const QString file = QFileDialog::getSaveFileName(this, tr("Export Image"), baseName + ".png",
                                                          "PNG(*.png);;JPEG(*.jpg);;SVG(*.svg)");
        if (!file.isEmpty() && !ExportImage(file.toStdString()))
            ShowMessage("ERROR: Cannot write " + file.toStdString(), EMsgType::Error);
    });
    return buttons;
}

std::string TSpectrumChart::SvgText() const
{
    const QRectF area = m_chart->plotArea();
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width()) + "\" height=\"" +
                      std::to_string(height()) + "\">\n";
    for (QAbstractSeries* abstract : m_chart->series()) {
        const auto* series = qobject_cast<QLineSeries*>(abstract);
        if (!series) continue;
        std::string points;
        for (const QPointF& p : series->points()) {
            const QPointF at = m_chart->mapToPosition(p, abstract);
            points += std::to_string(at.x()) + "," + std::to_string(at.y()) + " ";
        }
        svg += "<polyline fill=\"none\" stroke=\"" + series->color().name().toStdString() + "\" points=\"" + points +
               "\"/>\n";
    }
    svg += "<rect fill=\"none\" stroke=\"black\" x=\"" + std::to_string(area.x()) + "\" y=\"" +
           std::to_string(area.y()) + "\" width=\"" + std::to_string(area.width()) + "\" height=\"" +
           std::to_string(area.height()) + "\"/>\n</svg>\n";
    return svg;
}

bool TSpectrumChart::ExportImage(const std::string& file)
{
    const QString lower = QString::fromStdString(file).toLower();
    if (lower.endsWith(".svg")) return WriteFileAtomically(file, SvgText());
    return m_view->grab().save(QString::fromStdString(file), nullptr, 95);
}

bool TSpectrumChart::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress && !m_chart->series().isEmpty()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        emit Clicked(m_chart->mapToValue(mouse->position(), m_chart->series().first()).x());
    }
    return QWidget::eventFilter(watched, event);
}

char CsvSeparator() { return QLocale().decimalPoint() == QString(",") ? ';' : ','; }

double NumberIn(const QLineEdit* edit, double fallback)
{
    bool ok = false;
    const double value = edit->text().toDouble(&ok);
    return ok ? value : fallback;
}
