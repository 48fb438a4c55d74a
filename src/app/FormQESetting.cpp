/*
 * Edits Quantum ESPRESSO keyword text through a TQEParams held by the dialog. The constructor
 * loads the structure's text when IsQEKeyword accepts it, builds one control per parameter filled
 * from that state, and wires every control to Changed, which copies all controls back into the
 * parameters and regenerates the read-only preview. ApplyPreset writes a group of parameters
 * directly and then pushes the task and occupations into their boxes, with m_bUpdating keeping
 * Changed from running halfway. OK closes only on valid parameters, and EditQEKeyword then
 * replaces the structure's text with the generated keywords.
 */
#include "app/FormQESetting.h"
#include "model/MainModel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Fills the box with the parameter's allowed choices and selects its current value; a value not
// among them leaves the first choice selected.
QComboBox* Choices(const TQEParams& param, const char* key, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    const TParamItem* item = param.GetItem(param.KeyToIdx(key));
    for (const std::string& choice : item->m_Choices) box->addItem(QString::fromStdString(choice));
    box->setCurrentText(QString::fromStdString(param.GetValStr(key)));
    box->setToolTip(QString::fromStdString(item->m_strHint));
    return box;
}

// Shows the current value as text, with the parameter's hint as tool tip.
QLineEdit* Edit(const TQEParams& param, const char* key, QWidget* parent)
{
    auto* edit = new QLineEdit(QString::fromStdString(param.GetValStr(key)), parent);
    edit->setToolTip(QString::fromStdString(param.GetItem(param.KeyToIdx(key))->m_strHint));
    return edit;
}

} // namespace

const std::vector<std::string>& TFormQESetting::Presets()
{
    static const std::vector<std::string> presets{"SCF", "relax", "vc-relax", "bands", "DOS", "MD", "Car-Parrinello"};
    return presets;
}

TFormQESetting::TFormQESetting(const std::vector<std::string>& keywords, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Quantum ESPRESSO Setup"));
    if (IsQEKeyword(keywords)) m_param.SetFromKeyword(keywords);
    m_preset = new QComboBox(this);
    // The empty first entry is selected at start and ApplyPreset ignores it, so opening the dialog
    // applies no preset.
    m_preset->addItem(QString());
    for (const std::string& p : Presets()) m_preset->addItem(QString::fromStdString(p));
    m_task = Choices(m_param, "TASK", this);
    m_ecutwfc = Edit(m_param, "CUTOFFWAVEFUNC", this);
    m_ecutrho = Edit(m_param, "CUTOFFCHARGEDENSITY", this);
    m_occupations = Choices(m_param, "OCCUPATIONS", this);
    m_degauss = Edit(m_param, "DEGAUSS", this);
    m_nspin = Choices(m_param, "NSPIN", this);
    m_ktype = Choices(m_param, "KTYPE", this);
    m_kspace = Edit(m_param, "KSPACE", this);
    m_preview = new QPlainTextEdit(this);
    m_preview->setReadOnly(true);
    auto* form = new QFormLayout(this);
    form->addRow(tr("Easy Setup"), m_preset);
    form->addRow(tr("Calculation"), m_task);
    form->addRow(tr("ecutwfc [Ry]"), m_ecutwfc);
    form->addRow(tr("ecutrho [Ry]"), m_ecutrho);
    form->addRow(tr("Occupations"), m_occupations);
    form->addRow(tr("Smearing width [Ry]"), m_degauss);
    form->addRow(tr("Spin"), m_nspin);
    form->addRow(tr("K points"), m_ktype);
    form->addRow(tr("K spacing [1/A]"), m_kspace);
    form->addRow(m_preview);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormQESetting::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFormQESetting::reject);
    connect(m_preset, &QComboBox::currentTextChanged, this, &TFormQESetting::ApplyPreset);
    for (QComboBox* box : {m_task, m_occupations, m_nspin, m_ktype})
        connect(box, &QComboBox::currentTextChanged, this, &TFormQESetting::Changed);
    for (QLineEdit* edit : {m_ecutwfc, m_ecutrho, m_degauss, m_kspace})
        connect(edit, &QLineEdit::textChanged, this, &TFormQESetting::Changed);
    // The controls were filled before the connections, so this single call brings the parameters
    // and the preview in line with them.
    Changed();
}

// A preset sets the calculation and what it needs; the controls then show it.
void TFormQESetting::ApplyPreset()
{
    const std::string preset = m_preset->currentText().toStdString();
    if (preset.empty()) return;
    // Post-processing steps, forces, stress and occupations are reset first so a preset never
    // keeps what an earlier preset added.
    m_param.m_posts.clear();
    m_param.SetVal("TPRNFOR", false);
    m_param.SetVal("TSTRESS", false);
    m_param.SetVal("OCCUPATIONS", "");
    // Bands and DOS run an SCF first; the else-if chain below adds their second step.
    if (preset == "SCF" || preset == "bands" || preset == "DOS") SetTask("scf");
    if (preset == "relax") {
        SetTask("relax");
        m_param.SetVal("TPRNFOR", true);
    } else if (preset == "vc-relax") {
        SetTask("vc-relax");
        m_param.SetVal("TPRNFOR", true);
        m_param.SetVal("TSTRESS", true);
    } else if (preset == "MD") {
        SetTask("md");
        m_param.SetVal("NMDSTEP", "50");
        m_param.SetVal("TIMESTEP", "20");
    } else if (preset == "Car-Parrinello") {
        SetTask("cp");
        m_param.SetVal("NMDSTEP", "50");
        m_param.SetVal("TIMESTEP", "5");
    } else if (preset == "bands") {
        TQEPostParams post;
        post.kind = "bands";
        post.kPoints = "K_POINTS crystal_b\n2\n0.0 0.0 0.0 20\n0.5 0.0 0.0 0";
        m_param.m_posts.push_back(post);
    } else if (preset == "DOS") {
        TQEPostParams post;
        post.kind = "nscf";
        post.occupations = "tetrahedra";
        post.kPoints = "K_POINTS automatic\n%KPOINTS_DENSITY%";
        m_param.m_posts.push_back(post);
    }
    // Setting one box fires Changed, which would read the other box before it is updated and write
    // its old value back; the flag holds Changed off until both are set, then one call reads them
    // all.
    m_bUpdating = true;
    m_task->setCurrentText(QString::fromStdString(m_param.GetValStr("TASK")));
    m_occupations->setCurrentText(QString::fromStdString(m_param.GetValStr("OCCUPATIONS")));
    m_bUpdating = false;
    Changed();
}

// The ionic dynamics of one program mean nothing to the other.
void TFormQESetting::SetTask(const std::string& task)
{
    // IONDYNAMICS is reset only when the task crosses between the kinds IsForCP tells apart; a
    // change within one kind keeps the user's setting.
    const bool wasCP = m_param.IsForCP();
    m_param.SetVal("TASK", task);
    if (m_param.IsForCP() != wasCP) m_param.SetVal("IONDYNAMICS", m_param.IsForCP() ? "none" : "bfgs");
}

void TFormQESetting::Changed()
{
    if (m_bUpdating) return;
    SetTask(m_task->currentText().toStdString());
    // Line edits are trimmed so surrounding blanks never reach the parameters.
    m_param.SetVal("CUTOFFWAVEFUNC", m_ecutwfc->text().trimmed().toStdString());
    m_param.SetVal("CUTOFFCHARGEDENSITY", m_ecutrho->text().trimmed().toStdString());
    m_param.SetVal("OCCUPATIONS", m_occupations->currentText().toStdString());
    m_param.SetVal("DEGAUSS", m_degauss->text().trimmed().toStdString());
    m_param.SetVal("NSPIN", m_nspin->currentText().toStdString());
    m_param.SetVal("KTYPE", m_ktype->currentText().toStdString());
    m_param.SetVal("KSPACE", m_kspace->text().trimmed().toStdString());
    QString text;
    // The preview shows the generated keywords one per line, the same lines Keyword returns.
    for (const std::string& line : m_param.GetKeyword()) text += QString::fromStdString(line) + "\n";
    m_preview->setPlainText(text);
}

void TFormQESetting::accept()
{
    // Invalid parameters keep the dialog open; this method shows no message itself.
    if (m_param.IsValid()) QDialog::accept();
}

bool EditQEKeyword(TMainModel& model, QWidget* parent)
{
    // The structure's text is replaced, and marked modified, only when OK was pressed.
    TFormQESetting dialog(model.m_strList1, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    model.m_strList1 = dialog.Keyword();
    model.SetAsModified();
    return true;
}
