#pragma once
#include "app/FormSolverSetting.h"

#include <QMap>
#include <string>
#include <vector>

class QWidget;
class TGaussianParam;

// "Gaussian Keyword Setup": the Gaussian keyword set on four pages, with
// the default keyword text saved to or cleared from the preference folder.
class TFormGaussianSetting : public TFormSolverSetting {
    Q_OBJECT
public:
    explicit TFormGaussianSetting(QWidget* parent = nullptr);

    // The working set from a structure's keyword text (the default text when
    // it is not Gaussian's).
    void SetKeyword(const std::vector<std::string>& keyword);
    // The committed set's keyword text.
    std::vector<std::string> GetKeyword();
    TGaussianParam& Param();
    QWidget* Control(const QString& key) const { return m_controls.value(key); }

    void SaveDefaultC();
    void ClearDefaultC();
    // The atoms a scan of Easy Setup runs over: the structure's picked ones.
    void SetScanAtoms(std::vector<int> atoms) { m_scanAtoms = std::move(atoms); }
    void EasySetupC();

private:
    QMap<QString, QWidget*> m_controls;
    std::vector<int> m_scanAtoms;
};
