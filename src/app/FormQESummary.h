#pragma once
#include <QWidget>
#include <string>
#include <vector>

class QComboBox;
class QPlainTextEdit;
class QTableWidget;
class TQEPwout;
class TSpectrumChart;

// The summary of a pw.x run: the report, a table of the ionic steps
// (energy, total force, pressure, Fermi energy) and a plot of one history
// the output holds, chosen from a list.
class TFormQESummary : public QWidget {
    Q_OBJECT
public:
    explicit TFormQESummary(QWidget* parent = nullptr);
    // False after a message when the file is no readable output.
    bool Setup(const std::string& file);
    void Setup(const TQEPwout& out, const std::string& file);

    QPlainTextEdit* Report() const { return m_report; }
    QTableWidget* Steps() const { return m_steps; }
    QComboBox* Quantity() const { return m_quantity; }
    TSpectrumChart* Chart() const { return m_chart; }

private:
    // One plotted quantity: its values in order, and the axis titles.
    struct RHistory {
        QString name;
        QString xTitle;
        QString yTitle;
        std::vector<double> values;
    };

    void FillSteps(const TQEPwout& out);
    void Plot(int index);

    QPlainTextEdit* m_report;
    QTableWidget* m_steps;
    QComboBox* m_quantity;
    TSpectrumChart* m_chart;
    std::vector<RHistory> m_histories;
};
