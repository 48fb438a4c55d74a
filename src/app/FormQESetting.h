#pragma once
#include "solvers/QEParams.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// Quantum ESPRESSO set-up: an Easy Setup preset (SCF, relax, vc-relax,
// bands, DOS, MD, Car-Parrinello) fills the calculation and its companions;
// the Car-Parrinello calculations (cp, vc-cp, ...) run cp.x; cut-offs,
// occupations, spin and the k-point mesh follow; the keyword text below
// follows every change. OK keeps the text for the structure.
class TFormQESetting : public QDialog {
    Q_OBJECT
public:
    static const std::vector<std::string>& Presets();

    // keywords: the structure's current text (pw.x's or anything else).
    TFormQESetting(const std::vector<std::string>& keywords, QWidget* parent = nullptr);

    std::vector<std::string> Keyword() const { return m_param.GetKeyword(); }
    const TQEParams& Param() const { return m_param; }
    QComboBox* PresetBox() const { return m_preset; }
    QComboBox* TaskBox() const { return m_task; }
    QLineEdit* CutoffEdit() const { return m_ecutwfc; }
    QPlainTextEdit* Preview() const { return m_preview; }

    void accept() override;

private:
    void ApplyPreset();
    void SetTask(const std::string& task);
    void Changed();

    TQEParams m_param;
    QComboBox* m_preset;
    QComboBox* m_task;
    QLineEdit* m_ecutwfc;
    QLineEdit* m_ecutrho;
    QComboBox* m_occupations;
    QLineEdit* m_degauss;
    QComboBox* m_nspin;
    QComboBox* m_ktype;
    QLineEdit* m_kspace;
    QPlainTextEdit* m_preview;
    bool m_bUpdating = false;
};

// The dialog on the structure's keyword text; OK stores the new text in
// model (marked modified). True when the user pressed OK.
bool EditQEKeyword(TMainModel& model, QWidget* parent);
