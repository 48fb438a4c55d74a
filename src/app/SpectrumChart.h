#pragma once
#include "analysis/Spectrum.h"

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QChart;
class QLineEdit;
class QChartView;
class QValueAxis;

// The plot of a spectrum window: curves and sticks on a value-axis chart,
// with the exports every window offers (CSV of the curves; PNG, JPEG or SVG
// image). A click reports the x value under the pointer.
class TSpectrumChart : public QWidget {
    Q_OBJECT
public:
    explicit TSpectrumChart(QWidget* parent = nullptr);

    void Clear();
    void AddCurve(const std::vector<float>& x, const std::vector<float>& y, const QString& name);
    // Vertical lines from base to base + height.
    void AddSticks(const std::vector<RSpectrumLine>& sticks, double base, const QString& name);
    // reverse: high values on the left.
    void SetAxes(double xMin, double xMax, double yMin, double yMax, bool reverseX, const QString& xTitle,
                 const QString& yTitle);
    void SetTitle(const QString& title);
    // After SetAxes: how many Y ticks, and their printf format.
    void SetYTicks(int count, const QString& format);

    // The curves as CSV rows: x, then one column per curve.
    bool ExportCsv(const std::string& file, char separator) const;
    // By extension: ".png", ".jpg"/".jpeg" or ".svg".
    bool ExportImage(const std::string& file);
    // The CSV in a temporary file, opened with the desktop's program for
    // ".csv"; the file name, empty when it could not be written.
    std::string OpenCsvExternally() const;
    // "Export...", "Open Excel", "Copy Image" and "Export Image", connected
    // to this chart; the save dialogs offer baseName with ".csv" / ".png".
    QWidget* CreateExportButtons(const QString& baseName);

    QChart* Chart() const { return m_chart; }
    QChartView* View() const { return m_view; }

signals:
    void Clicked(double x);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QChart* m_chart;
    QChartView* m_view;
    std::vector<float> m_csvX;
    std::vector<std::vector<float>> m_csvColumns;
    std::vector<RSpectrumLine> m_csvSticks; // exported when no curve is drawn
    std::string SvgText() const;
};

// The CSV separator: ";" where the locale writes decimal commas.
char CsvSeparator();

// The number typed in a window's field; fallback when it is not one.
double NumberIn(const QLineEdit* edit, double fallback);
