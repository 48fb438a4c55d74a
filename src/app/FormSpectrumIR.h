#pragma once
#include "solvers/QMProp.h"

#include <QWidget>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TSpectrumChart;

// "IR Spectrum": IR, Raman, VCD and depolarisation lines of the normal modes
// with Lorentzian broadening, scaled frequencies and the axis choices.
// Clicking a peak selects its mode.
class TFormSpectrumIR : public QWidget {
    Q_OBJECT
public:
    explicit TFormSpectrumIR(QWidget* parent = nullptr);
    // Copies the store; false after "IR/Raman data not found." when it has no modes.
    bool Setup(const TQMProp& prop, const std::string& fileName);
    void Redraw();
    int SelectedMode() const { return m_selected; }
    TSpectrumChart* Chart() const { return m_chart; }
    QComboBox* SecondKind() const { return m_second; }
    QLineEdit* Width() const { return m_width; }
    QComboBox* Scaling() const { return m_scaling; }
    QComboBox* Unit() const { return m_unit; }
    QComboBox* Interval() const { return m_interval; }
    double Scale() const;

signals:
    // A peak was clicked: the 0-based mode.
    void ModeSelected(int mode);

private:
    TQMProp m_prop;
    int m_selected = -1;
    TSpectrumChart* m_chart;
    QCheckBox* m_ir;
    QComboBox* m_second;
    QComboBox* m_scaling;
    QLineEdit* m_width;
    QLineEdit* m_xMin;
    QLineEdit* m_xMax;
    QComboBox* m_unit;
    QComboBox* m_interval;
    QCheckBox* m_xReverse;
    QLineEdit* m_yScale;
    QCheckBox* m_yReverse;
    QLabel* m_peak;
    void SelectNear(double x);
    double ToAxis(double wavenumber) const;
};
