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
    const TQMProp& Prop() const { return m_prop; }
    // The "Magnitude" the displacement vectors are multiplied by.
    double Magnitude() const;
    // "Vector" and "Animation": the selected mode to the main view, or "Click Peak!".
    void VectorC();
    void AnimationC();
    // The scaling file in the program's editor; the list is read again after.
    void EditScalingC();

signals:
    // A peak was clicked: the 0-based mode.
    void ModeSelected(int mode);
    // The selected mode's displacements as arrows (animate false) or moving;
    // mode -1 when the window hides.
    void ModeShown(int mode, double magnitude, bool animate);

protected:
    // Closing the window takes the mode off the structure.
    void hideEvent(QHideEvent* event) override;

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
    QLineEdit* m_magnitude;
    void SelectNear(double x);
    void FillScalings();
    double ToAxis(double wavenumber) const;
};
