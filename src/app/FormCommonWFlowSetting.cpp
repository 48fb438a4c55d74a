#include "app/FormCommonWFlowSetting.h"
#include "app/FormWFlowDetail.h"
#include "app/FormWFlowPresetList.h"
#include "jobs/Env.h"
#include "model/Message.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace {

std::vector<std::string> Lines(const QString& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text.toStdString());
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

constexpr const char* kDiscardDetail = "Changes in Detail will be discarded. Are you sure you want to continue?";

} // namespace

TFormCommonWFlowSetting::TFormCommonWFlowSetting(const RWFlowFamily& family, const TMainModel& model, QWidget* parent,
                                                 const std::string& presetFolder)
    : QDialog(parent), m_family(family), m_model(model),
      m_presetFile(TWFlowPresetFile::PathIn(presetFolder.empty() ? TEnv::GetUserPrefPath() : presetFolder, family),
                   family, NewStep())
{
    setWindowTitle(QString::fromStdString(family.m_name) + " Workflow Setup");
    m_steps.push_back(NewStep());

    m_preset = new QComboBox;
    m_preset->setPlaceholderText("(no preset)");
    auto* addPreset = new QPushButton("Add preset...");
    auto* editPresets = new QPushButton("Edit preset list...");
    auto* resetPresets = new QPushButton("Reset preset...");
    auto* presetRow = new QHBoxLayout;
    presetRow->addWidget(new QLabel("Preset:"));
    presetRow->addWidget(m_preset, 1);
    presetRow->addWidget(addPreset);
    presetRow->addWidget(editPresets);
    presetRow->addWidget(resetPresets);
    m_continue = new QLabel;
    m_continue->hide();

    m_stepList = new QListWidget;
    auto* add = new QPushButton("+");
    auto* del = new QPushButton("-");
    m_task = new QComboBox;
    for (const std::string& task : family.TaskNames()) m_task->addItem(QString::fromStdString(task));
    m_extendFrom = new QLineEdit;
    m_extendFrom->setToolTip("Step this one continues from (0: the one before)");
    m_detail = new QPushButton("Details...");
    m_detail->setEnabled(static_cast<bool>(family.m_rawText));
    auto* stepForm = new QFormLayout;
    stepForm->addRow("Task:", m_task);
    stepForm->addRow("Continue from step:", m_extendFrom);
    stepForm->addRow("", m_detail);

    m_scanOn = new QCheckBox("Parameter scan");
    m_scanTable = new QTableWidget(0, 2);
    m_scanTable->setHorizontalHeaderLabels({"Keyword", "Values (one a line)"});
    m_scanTable->horizontalHeader()->setStretchLastSection(true);
    auto* addScan = new QPushButton("Add parameter");
    auto* enterStep = new QPushButton("Enter Step");
    m_conditions = new QLabel;

    auto* stepButtons = new QHBoxLayout;
    stepButtons->addWidget(add);
    stepButtons->addWidget(del);
    auto* scanButtons = new QHBoxLayout;
    scanButtons->addWidget(addScan);
    scanButtons->addWidget(enterStep);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText("Run");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(presetRow);
    layout->addWidget(m_continue);
    layout->addWidget(m_stepList);
    layout->addLayout(stepButtons);
    layout->addLayout(stepForm);
    layout->addWidget(m_scanOn);
    layout->addWidget(m_scanTable);
    layout->addLayout(scanButtons);
    layout->addWidget(m_conditions);
    layout->addWidget(buttons);

    connect(add, &QPushButton::clicked, this, [this] { AddJobAt(m_stepList->currentRow() + 1); });
    connect(del, &QPushButton::clicked, this, [this] { DelJobAt(m_stepList->currentRow()); });
    connect(m_stepList, &QListWidget::currentRowChanged, this, [this] { StepSelected(); });
    connect(m_task, &QComboBox::currentTextChanged, this, [this] { StepEdited(); });
    connect(m_extendFrom, &QLineEdit::textEdited, this, [this] { StepEdited(); });
    connect(m_scanOn, &QCheckBox::toggled, this, [this] { UpdateConditions(); });
    connect(m_scanTable, &QTableWidget::itemChanged, this, [this] { UpdateConditions(); });
    connect(addScan, &QPushButton::clicked, this, [this] { m_scanTable->insertRow(m_scanTable->rowCount()); });
    connect(enterStep, &QPushButton::clicked, this, [this] { EnterStep(); });
    connect(m_detail, &QPushButton::clicked, this, [this] { ShowDetail(); });
    connect(m_preset, &QComboBox::activated, this, [this](int index) { SelectPreset(index); });
    connect(addPreset, &QPushButton::clicked, this, [this] { AddPreset(); });
    connect(editPresets, &QPushButton::clicked, this, [this] { EditPresetList(); });
    connect(resetPresets, &QPushButton::clicked, this, [this] { ResetPreset(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_presetFile.Load();
    ShowPresets();
    ShowSteps();
    m_stepList->setCurrentRow(0);
}

TCommonWFlowParam TFormCommonWFlowSetting::NewStep() const
{
    return TCommonWFlowParam(*m_family.m_newParam(m_model), m_family.TaskNames());
}

bool TFormCommonWFlowSetting::AddJobAt(int i)
{
    if (GetNumJob() >= GetNumJobMax()) {
        ShowMessage("The number of jobs reached the maximum (" + std::to_string(GetNumJobMax()) + ")",
                    EMsgType::Warning);
        return false;
    }
    i = std::clamp(i, 0, GetNumJob());
    TCommonWFlowParam step(m_steps[static_cast<size_t>(std::max(i - 1, 0))]);
    step.SetVal("EXTENDFROM", "0");
    m_steps.insert(m_steps.begin() + i, std::move(step));
    ShowSteps();
    m_stepList->setCurrentRow(i);
    return true;
}

bool TFormCommonWFlowSetting::DelJobAt(int i)
{
    if (GetNumJob() <= 1) {
        ShowMessage("At least one job is required.", EMsgType::Warning);
        return false;
    }
    if (i < 0 || i >= GetNumJob()) return false;
    m_steps.erase(m_steps.begin() + i);
    ShowSteps();
    m_stepList->setCurrentRow(std::min(i, GetNumJob() - 1));
    return true;
}

void TFormCommonWFlowSetting::ShowSteps()
{
    m_showing = true;
    const int current = m_stepList->currentRow();
    m_stepList->clear();
    for (int s = 0; s < GetNumJob(); ++s) {
        std::string label = "Step " + std::to_string(s + 1) + ": " + m_steps[static_cast<size_t>(s)].GetValStr("TASK");
        if (const int parent = GetParentJobID(m_steps, s); parent >= 0)
            label += " (Continue from Step " + std::to_string(parent + 1) + ")";
        else if (DoExtend())
            label += " (Continue from " + std::filesystem::path(m_workDirInit).filename().string() + ")";
        m_stepList->addItem(QString::fromStdString(label));
    }
    m_stepList->setCurrentRow(std::min(current, GetNumJob() - 1));
    m_showing = false;
    UpdateConditions();
}

void TFormCommonWFlowSetting::StepSelected()
{
    const int s = m_stepList->currentRow();
    if (m_showing || s < 0) return;
    m_showing = true;
    m_task->setCurrentText(QString::fromStdString(m_steps[static_cast<size_t>(s)].GetValStr("TASK")));
    m_extendFrom->setText(QString::fromStdString(m_steps[static_cast<size_t>(s)].GetValStr("EXTENDFROM")));
    m_showing = false;
    UpdateDetailButton();
}

void TFormCommonWFlowSetting::StepEdited()
{
    const int s = m_stepList->currentRow();
    if (m_showing || s < 0) return;
    TCommonWFlowParam& step = m_steps[static_cast<size_t>(s)];
    const std::string task = m_task->currentText().toStdString();
    // The task is part of the keyword text: hand edits cannot follow it.
    if (task != step.GetValStr("TASK") && step.IsRawModified()) {
        if (!ConfirmDiscardDetail(true)) {
            m_showing = true;
            m_task->setCurrentText(QString::fromStdString(step.GetValStr("TASK")));
            m_showing = false;
            return;
        }
        step.DiscardRawParam();
    }
    step.SetVal("TASK", task);
    step.SetVal("EXTENDFROM", m_extendFrom->text().toStdString());
    ShowSteps();
    UpdateDetailButton();
}

bool TFormCommonWFlowSetting::ConfirmDiscardDetail(bool modified) const
{
    return !modified || TMessage::Show(kDiscardDetail, EMsgType::Confirmation, EMsgButtons::YesNo, EMsgResult::No) ==
                            EMsgResult::Yes;
}

void TFormCommonWFlowSetting::UpdateDetailButton()
{
    const int s = m_stepList->currentRow();
    const bool modified = s >= 0 && m_steps[static_cast<size_t>(s)].IsRawModified();
    m_detail->setText(modified ? "Details... (modified)" : "Details...");
}

std::string TFormCommonWFlowSetting::SimpleText(int step) const
{
    return m_family.m_rawText ? m_family.m_rawText(m_model, m_steps.at(static_cast<size_t>(step))) : std::string();
}

void TFormCommonWFlowSetting::ShowDetail()
{
    const int s = m_stepList->currentRow();
    if (s < 0 || !m_family.m_rawText) return;
    const TCommonWFlowParam& step = m_steps[static_cast<size_t>(s)];
    const std::string text = step.IsRawModified() ? step.RawParamText() : SimpleText(s);
    TFormWFlowDetail editor("Details of Step " + QString::number(s + 1), QString::fromStdString(text), this);
    if (editor.exec() == QDialog::Accepted) ApplyDetail(editor.Text()->toPlainText().toStdString());
}

void TFormCommonWFlowSetting::ApplyDetail(const std::string& text)
{
    const int s = m_stepList->currentRow();
    if (s < 0) return;
    m_steps[static_cast<size_t>(s)].EditRawParam(SimpleText(s), text);
    UpdateDetailButton();
}

std::vector<TWFlowParamScan> TFormCommonWFlowSetting::Scans() const
{
    std::vector<TWFlowParamScan> scans;
    for (int row = 0; row < m_scanTable->rowCount(); ++row) {
        const QTableWidgetItem* key = m_scanTable->item(row, 0);
        const QTableWidgetItem* values = m_scanTable->item(row, 1);
        if (!key || key->text().trimmed().isEmpty()) continue;
        scans.emplace_back(key->text().trimmed().toStdString(), values ? Lines(values->text()) : std::vector<std::string>(),
                           static_cast<int>(scans.size()) + 1);
    }
    return scans;
}

void TFormCommonWFlowSetting::UpdateConditions()
{
    const int points = m_scanOn->isChecked() ? WFlowNumPoints(Scans()) : 1;
    m_conditions->setText("# Conditions: " + QString::number(points) + ", # Jobs: " +
                          QString::number(points * GetNumJob()));
}

void TFormCommonWFlowSetting::EnterStep()
{
    const int row = m_scanTable->currentRow();
    if (row < 0) return;
    const std::optional<std::string> lo = TMessage::AskValue("Enter Step", "Minimum value:", "0");
    if (!lo) return;
    const std::optional<std::string> step = TMessage::AskValue("Enter Step", "Interval:", "1");
    if (!step) return;
    const std::optional<std::string> count = TMessage::AskValue("Enter Step", "Number of steps:", "3");
    if (!count) return;
    const std::optional<std::vector<std::string>> values = WFlowStepValues(*lo, *step, *count);
    const std::string keyword = m_scanTable->item(row, 0) ? m_scanTable->item(row, 0)->text().toStdString() : "";
    if (!values) {
        ShowMessage("Enter valid values for " + keyword, EMsgType::Warning);
        return;
    }
    std::string text;
    for (const std::string& v : *values) text += v + "\n";
    m_scanTable->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(text)));
}

bool TFormCommonWFlowSetting::ImportLatest(const TProj& proj)
{
    const std::string file = proj.GetLatestWorkflowSettingFile(m_family.m_extension);
    if (file.empty()) return false;
    ShowMessage("The last used settings for the current project will be imported.", EMsgType::Information);
    RWFlowSet set;
    if (!LoadWFlowFile(file, m_steps.front(), set.m_steps, set.m_scans, set.m_scanOn)) return false;
    ShowSet(set);
    return true;
}

void TFormCommonWFlowSetting::ShowSet(const RWFlowSet& set)
{
    m_steps = set.m_steps;
    m_scanTable->setRowCount(0);
    for (const TWFlowParamScan& scan : set.m_scans) {
        const int row = m_scanTable->rowCount();
        m_scanTable->insertRow(row);
        std::string values;
        for (const std::string& v : scan.GetValues()) values += v + "\n";
        m_scanTable->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(scan.GetKeyword())));
        m_scanTable->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(values)));
    }
    m_scanOn->setChecked(set.m_scanOn);
    ShowSteps();
    m_stepList->setCurrentRow(0);
    StepSelected();
}

bool TFormCommonWFlowSetting::AskContinue(const TProj& proj, const std::string& selectedWorkDir)
{
    const std::vector<std::string> workDirs = proj.GetListWorkDir();
    if (workDirs.empty()) return false;
    const std::string workDir = selectedWorkDir.empty() ? workDirs.back() : selectedWorkDir;
    if (TMessage::Show("Do you want to continue from previous run?", EMsgType::Confirmation, EMsgButtons::YesNo,
                       EMsgResult::Yes) != EMsgResult::Yes)
        return false;
    const std::string folder = LoadWFlowContinuation(proj, workDir, m_model);
    if (folder.empty()) return false;
    m_workDirInit = folder;
    m_continue->setText(QString::fromStdString("Continue from " + workDir));
    m_continue->show();
    ShowSteps();
    return true;
}

void TFormCommonWFlowSetting::ShowPresets()
{
    m_preset->clear();
    for (const std::string& name : m_presetFile.Names()) m_preset->addItem(QString::fromStdString(name));
    if (m_presetFile.IndexOf(m_presetName) < 0) m_presetName.clear();
    m_preset->setCurrentIndex(m_presetFile.IndexOf(m_presetName));
}

bool TFormCommonWFlowSetting::SelectPreset(int index)
{
    if (index < 0 || index >= static_cast<int>(m_presetFile.Presets().size())) return false;
    const bool modified = std::any_of(m_steps.begin(), m_steps.end(),
                                      [](const TCommonWFlowParam& step) { return step.IsRawModified(); });
    if (!ConfirmDiscardDetail(modified)) {
        m_preset->setCurrentIndex(m_presetFile.IndexOf(m_presetName));
        return false;
    }
    const RWFlowPreset& preset = m_presetFile.Presets()[static_cast<size_t>(index)];
    m_presetName = preset.m_name;
    m_preset->setCurrentIndex(index);
    ShowSet(preset.m_set);
    return true;
}

bool TFormCommonWFlowSetting::AddPreset()
{
    const std::optional<std::string> name = TMessage::AskValue("Add preset...", "Preset name:", m_presetName);
    if (!name || !m_presetFile.Add(*name, {m_steps, Scans(), m_scanOn->isChecked()})) return false;
    m_presetName = *name;
    ShowPresets();
    return true;
}

void TFormCommonWFlowSetting::EditPresetList()
{
    TFormWFlowPresetList editor(m_presetFile.Names(), this);
    if (editor.exec() == QDialog::Accepted) ApplyPresetList(editor.Entries());
}

bool TFormCommonWFlowSetting::ApplyPresetList(const std::vector<std::pair<int, std::string>>& entries)
{
    const int current = m_presetFile.IndexOf(m_presetName);
    if (!m_presetFile.SetList(entries)) return false;
    // A renamed preset stays the selected one.
    m_presetName.clear();
    for (const auto& [index, name] : entries)
        if (index == current) m_presetName = name;
    ShowPresets();
    return true;
}

bool TFormCommonWFlowSetting::ResetPreset()
{
    if (!m_presetFile.Reset()) return false;
    ShowPresets();
    return true;
}

std::optional<RWFlowGenerated> TFormCommonWFlowSetting::Generate(TProj& proj, const RSpotJobSetting& setting)
{
    RWFlowRequest request;
    request.m_family = &m_family;
    request.m_steps = m_steps;
    request.m_setting = setting;
    request.m_workDirInit = m_workDirInit;
    if (m_scanOn->isChecked()) request.m_scans = Scans();
    return GenerateWFlow(proj, m_model, std::move(request));
}
