#pragma once
#include "app/FormSolverSetting.h"

#include <QMap>
#include <string>
#include <vector>

class QWidget;
class TGamessParam;

// "GAMESS Setup": the GAMESS keyword set on pages by input group, with Easy
// Setup and the default keyword text saved to or cleared from the
// preference folder.
class TFormGamessSetting : public TFormSolverSetting {
    Q_OBJECT
public:
    explicit TFormGamessSetting(QWidget* parent = nullptr);

    // The working set from a structure's keyword text (the initial text when
    // it is not GAMESS's).
    void SetKeyword(const std::vector<std::string>& keyword);
    // The committed set's keyword text.
    std::vector<std::string> GetKeyword();
    TGamessParam& Param();
    QWidget* Control(const QString& key) const { return m_controls.value(key); }

    void EasySetupC();
    void SaveDefaultC();
    void ClearDefaultC();

private:
    QMap<QString, QWidget*> m_controls;
};
