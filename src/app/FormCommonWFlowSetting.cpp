#include "app/FormCommonWFlowSetting.h"
#include "model/MainModel.h"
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
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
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

} // namespace

TFormCommonWFlowSetting::TFormCommonWFlowSetting(const RWFlowFamily& family, const TMainModel& model, QWidget* parent)
    : QDialog(parent), m_family(family), m_model(model)
{
    setWindowTitle(QString::fromStdString(family.m_name) + " Workflow Setup");
    m_steps.emplace_back(*family.m_newParam(model), family.TaskNames());

    m_stepList = new QListWidget;
    auto* add = new QPushButton("+");
    auto* del = new QPushButton("-");
    m_task = new QComboBox;
    for (const std::string& task : family.TaskNames()) m_task->addItem(QString::fromStdString(task));
    m_extendFrom = new QLineEdit;
    m_extendFrom->setToolTip("Step this one continues from (0: the one before)");
    auto* stepForm = new QFormLayout;
    stepForm->addRow("Task:", m_task);
    stepForm->addRow("Continue from step:", m_extendFrom);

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
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ShowSteps();
    m_stepList->setCurrentRow(0);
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
}

void TFormCommonWFlowSetting::StepEdited()
{
    const int s = m_stepList->currentRow();
    if (m_showing || s < 0) return;
    m_steps[static_cast<size_t>(s)].SetVal("TASK", m_task->currentText().toStdString());
    m_steps[static_cast<size_t>(s)].SetVal("EXTENDFROM", m_extendFrom->text().toStdString());
    ShowSteps();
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
    std::vector<TCommonWFlowParam> steps;
    std::vector<TWFlowParamScan> scans;
    bool scanOn = false;
    if (!LoadWFlowFile(file, m_steps.front(), steps, scans, scanOn)) return false;
    m_steps = std::move(steps);
    m_scanTable->setRowCount(0);
    for (const TWFlowParamScan& scan : scans) {
        const int row = m_scanTable->rowCount();
        m_scanTable->insertRow(row);
        std::string values;
        for (const std::string& v : scan.GetValues()) values += v + "\n";
        m_scanTable->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(scan.GetKeyword())));
        m_scanTable->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(values)));
    }
    m_scanOn->setChecked(scanOn);
    ShowSteps();
    m_stepList->setCurrentRow(0);
    return true;
}

std::optional<RWFlowGenerated> TFormCommonWFlowSetting::Generate(TProj& proj, const RSpotJobSetting& setting)
{
    RWFlowRequest request;
    request.m_family = &m_family;
    request.m_steps = m_steps;
    request.m_setting = setting;
    if (m_scanOn->isChecked()) request.m_scans = Scans();
    return GenerateWFlow(proj, m_model, std::move(request));
}
