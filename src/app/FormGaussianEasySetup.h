#pragma once
#include <QDialog>
#include <QMap>
#include <vector>

class QCheckBox;
class QWidget;
class TGaussianParam;

// "Easy Setup": a calculation type and a property turned into the full
// keyword set of the Gaussian dialog. OK first resets the set to the default
// keyword text when "Reset before applying changes" is ticked.
class TFormGaussianEasySetup : public QDialog {
    Q_OBJECT
public:
    // scanAtoms: the structure's picked atoms (0-based), for a scan.
    TFormGaussianEasySetup(TGaussianParam& raw, std::vector<int> scanAtoms, QWidget* parent = nullptr);
    // The control of an easy item ("CALCTYPE", "PROPERTY", "HAMILT", ...).
    QWidget* Control(const QString& key) const { return m_controls.value(key); }
    QCheckBox* ResetFirst() const { return m_reset; }
    // Applies the choices to the set; false (set untouched) when they cannot be.
    bool Apply();
    void accept() override;

private:
    TGaussianParam& m_raw;
    std::vector<int> m_scanAtoms;
    QMap<QString, QWidget*> m_controls;
    QCheckBox* m_reset;
};
