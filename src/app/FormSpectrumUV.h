#pragma once
#include "solvers/QMProp.h"

#include <QWidget>
#include <string>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class TSpectrumChart;

// The UV-Vis window: excited states broadened by Gaussians in wavelength,
// the peak list, and the transition text of the selected state.
class TFormSpectrumUV : public QWidget {
    Q_OBJECT
public:
    explicit TFormSpectrumUV(QWidget* parent = nullptr);
    // Copies the store; false after "not available!" without excited states.
    bool Setup(const std::string& fileName, const TQMProp& prop);
    void Redraw();
    TSpectrumChart* Chart() const { return m_chart; }
    QListWidget* Peaks() const { return m_peaks; }
    QPlainTextEdit* Transitions() const { return m_transitions; }
    QLineEdit* YMax() const { return m_yMax; }

private:
    TQMProp m_prop;
    TSpectrumChart* m_chart;
    QLineEdit* m_width;
    QLineEdit* m_xMin;
    QLineEdit* m_xMax;
    QLineEdit* m_yMax;
    QLineEdit* m_states;
    QListWidget* m_peaks;
    QPlainTextEdit* m_transitions;
};
