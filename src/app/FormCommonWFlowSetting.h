#pragma once
#include "solvers/WFlowGenerate.h"

#include <QDialog>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTableWidget;

// The steps of one solver's workflow and its scan parameters (solver +
// " Workflow Setup"): a step is added after the selected one or removed,
// each has its task and the step it continues from; the scan table holds a
// keyword and its values (one a line) per row. Run generates the jobs into
// the project and starts them.
class TFormCommonWFlowSetting : public QDialog {
    Q_OBJECT
public:
    TFormCommonWFlowSetting(const RWFlowFamily& family, const TMainModel& model, QWidget* parent = nullptr);

    // Inserts a step at i (a copy of the step before it); false after
    // "The number of jobs reached the maximum (<max>)".
    bool AddJobAt(int i);
    // False after "At least one job is required." for the last step.
    bool DelJobAt(int i);
    int GetNumJob() const { return static_cast<int>(m_steps.size()); }
    int GetNumJobMax() const { return m_family.m_maxSteps; }
    const std::vector<TCommonWFlowParam>& Steps() const { return m_steps; }
    // The rows of the scan table that have a keyword.
    std::vector<TWFlowParamScan> Scans() const;
    // Fills the values of the selected scan row from "Enter Step".
    void EnterStep();
    // Takes the steps and scans of the project's latest setting file, after
    // "The last used settings for the current project will be imported.".
    bool ImportLatest(const TProj& proj);
    // Writes every job into the project (the scan only when on); nullopt after a message.
    std::optional<RWFlowGenerated> Generate(TProj& proj, const RSpotJobSetting& setting);

    QListWidget* StepList() const { return m_stepList; }
    QComboBox* TaskBox() const { return m_task; }
    QLineEdit* ExtendFromEdit() const { return m_extendFrom; }
    QCheckBox* ScanBox() const { return m_scanOn; }
    QTableWidget* ScanTable() const { return m_scanTable; }
    QLabel* ConditionsLabel() const { return m_conditions; }

private:
    void ShowSteps();
    void StepSelected();
    void StepEdited();
    void UpdateConditions();

    const RWFlowFamily& m_family;
    const TMainModel& m_model;
    std::vector<TCommonWFlowParam> m_steps;
    bool m_showing = false;
    QListWidget* m_stepList;
    QComboBox* m_task;
    QLineEdit* m_extendFrom;
    QCheckBox* m_scanOn;
    QTableWidget* m_scanTable;
    QLabel* m_conditions;
};
