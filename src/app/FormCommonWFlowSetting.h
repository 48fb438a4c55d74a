#pragma once
#include "model/MainModel.h"
#include "solvers/WFlowGenerate.h"
#include "solvers/WFlowPreset.h"

#include <QDialog>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

// The steps of one solver's workflow and its scan parameters (solver +
// " Workflow Setup"): a step is added after the selected one or removed,
// each has its task, the step it continues from and, through "Details...",
// its whole keyword text edited by hand; the scan table holds a keyword and
// its values (one a line) per row. Steps and scans can be taken from a
// preset or kept as one. Run generates the jobs into the project and starts
// them, the first step maybe continuing from an earlier working folder.
class TFormCommonWFlowSetting : public QDialog {
    Q_OBJECT
public:
    // The presets live in presetFolder (empty: the user's settings folder).
    TFormCommonWFlowSetting(const RWFlowFamily& family, const TMainModel& model, QWidget* parent = nullptr,
                            const std::string& presetFolder = {});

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
    // In a project with working folders, asks "Do you want to continue from
    // previous run?" about selectedWorkDir (empty: the latest folder); Yes
    // makes the first step continue from it, with its input structure.
    bool AskContinue(const TProj& proj, const std::string& selectedWorkDir);
    const std::string& GetWorkDirInit() const { return m_workDirInit; }
    bool DoExtend() const { return !m_workDirInit.empty(); }
    // The structure the jobs are made from.
    const TMainModel& Model() const { return m_model; }

    // Replaces the steps and scans by the preset's, after asking when hand
    // edits would be lost; false when not.
    bool SelectPreset(int index);
    // "Add preset...": keeps the steps and scans under a name asked for.
    bool AddPreset();
    // "Edit preset list...".
    void EditPresetList();
    bool ApplyPresetList(const std::vector<std::pair<int, std::string>>& entries);
    // "Reset preset...".
    bool ResetPreset();
    const std::string& PresetName() const { return m_presetName; }
    const TWFlowPresetFile& PresetFile() const { return m_presetFile; }

    // The detailed editor of the selected step.
    void ShowDetail();
    // Takes text as the selected step's keyword text.
    void ApplyDetail(const std::string& text);
    // The keyword text the selected step's simple settings make.
    std::string SimpleText(int step) const;

    // Writes every job into the project (the scan only when on); nullopt after a message.
    std::optional<RWFlowGenerated> Generate(TProj& proj, const RSpotJobSetting& setting);

    QListWidget* StepList() const { return m_stepList; }
    QComboBox* TaskBox() const { return m_task; }
    QLineEdit* ExtendFromEdit() const { return m_extendFrom; }
    QCheckBox* ScanBox() const { return m_scanOn; }
    QTableWidget* ScanTable() const { return m_scanTable; }
    QLabel* ConditionsLabel() const { return m_conditions; }
    QComboBox* PresetBox() const { return m_preset; }
    QPushButton* DetailButton() const { return m_detail; }

private:
    void ShowSteps();
    void StepSelected();
    void StepEdited();
    void UpdateConditions();
    void UpdateDetailButton();
    void ShowPresets();
    void ShowSet(const RWFlowSet& set);
    bool ConfirmDiscardDetail(bool modified) const;
    TCommonWFlowParam NewStep() const;

    const RWFlowFamily& m_family;
    TMainModel m_model;
    std::vector<TCommonWFlowParam> m_steps;
    std::string m_workDirInit;
    TWFlowPresetFile m_presetFile;
    std::string m_presetName;
    bool m_showing = false;
    QComboBox* m_preset;
    QPushButton* m_detail;
    QLabel* m_continue;
    QListWidget* m_stepList;
    QComboBox* m_task;
    QLineEdit* m_extendFrom;
    QCheckBox* m_scanOn;
    QTableWidget* m_scanTable;
    QLabel* m_conditions;
};
