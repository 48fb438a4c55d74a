#pragma once
#include "solvers/GamessEasyParam.h"

#include <QDialog>
#include <QMap>

class TGamessParam;

// "GAMESS Easy Setup": a few choices that OK applies to the full set.
class TFormGamessEasySetup : public QDialog {
    Q_OBJECT
public:
    TFormGamessEasySetup(TGamessParam& param, QWidget* parent = nullptr);
    QWidget* Control(const QString& key) const { return m_controls.value(key); }
    void accept() override;

private:
    TGamessParam& m_param;
    QMap<QString, QWidget*> m_controls;
    std::unique_ptr<TGamessEasyParam> m_easy;
};
