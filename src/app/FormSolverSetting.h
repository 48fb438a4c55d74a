#pragma once
#include "solvers/ParamCommon.h"

#include <QDialog>

#include <functional>
#include <memory>

class QTabWidget;

// The frame of a solver set-up dialog: tab pages above, Load/Save and
// OK/Cancel below. It holds three keyword sets of the solver: the committed
// one, the working one the controls edit, and a spare. OK validates the
// working set and commits it; Cancel throws it away (the controls show the
// committed set again). Ctrl+] and Ctrl+[ step to the next and previous
// enabled page, wrapping around.
class TFormSolverSetting : public QDialog {
    Q_OBJECT
public:
    using SetFactory = std::function<std::unique_ptr<TParamCommon>()>;

    explicit TFormSolverSetting(QWidget* parent = nullptr);

    QTabWidget* Tabs() const { return m_tabs; }
    TParamCommon& Committed() { return *m_committed; }
    TParamCommon& Working() { return *m_working; }
    TParamCommon& Spare() { return *m_spare; }

    // "Gaussian Setting File (*.gauset)"
    QString SettingFileFilter() const;
    void LoadSetting();
    void SaveSetting();
    void StepTab(int step);

    void accept() override;
    void reject() override;

protected:
    // Called once the controls exist: factory declares the items bound to
    // them. The working set then drives the controls.
    void InitSets(const SetFactory& factory);
    // Checks the working set before OK commits it; showing why not is up to it.
    virtual bool IsValid(TParamCommon& set);
    // File names from the user; empty when cancelled.
    virtual QString AskLoadFileName(const QString& filter);
    virtual QString AskSaveFileName(const QString& filter);

private:
    QTabWidget* m_tabs;
    std::unique_ptr<TParamCommon> m_committed;
    std::unique_ptr<TParamCommon> m_working;
    std::unique_ptr<TParamCommon> m_spare;
};
