#pragma once
#include "solvers/MopacParam.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// MOPAC set-up with the easy choices (parameter set, method, charge,
// multiplicity), free keywords, title and coordinate format; the keyword
// text below follows every change. OK keeps the text for the structure.
class TFormMopacSetting : public QDialog {
    Q_OBJECT
public:
    // keywords: the structure's current text (MOPAC's or empty).
    TFormMopacSetting(const std::vector<std::string>& keywords, QWidget* parent = nullptr);

    std::vector<std::string> Keyword() const { return m_param.GetKeyword(); }
    QComboBox* MethodBox() const { return m_method; }
    QComboBox* HamiltonianBox() const { return m_hamiltonian; }
    QLineEdit* ChargeEdit() const { return m_charge; }
    QPlainTextEdit* Preview() const { return m_preview; }

    void accept() override;

private:
    void Changed();

    TMopacParam m_param;
    QComboBox* m_hamiltonian;
    QComboBox* m_method;
    QLineEdit* m_charge;
    QComboBox* m_multiplicity;
    QLineEdit* m_others;
    QLineEdit* m_title;
    QComboBox* m_format;
    QPlainTextEdit* m_preview;
};
