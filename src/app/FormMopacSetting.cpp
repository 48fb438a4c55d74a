/*
 * A MOPAC set-up dialog that keeps a TMopacParam in step with its widgets. The constructor seeds
 * the param from the given keywords, fills each combo box from the param's own choice list, and
 * wires every widget to Changed. Changed writes all seven widget values back into the param and
 * rebuilds the read-only preview from GetKeyword, so Keyword() after OK returns what the preview
 * last showed. accept closes only when the param is valid.
 */
#include "app/FormMopacSetting.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The choices and the tooltip come from the param item for key. setCurrentText picks the matching
// entry; if the current value is not in the list, the first entry stays selected, and Changed
// later writes that entry back.
QComboBox* Choices(const TMopacParam& param, const char* key, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    const TParamItem* item = param.GetItem(param.KeyToIdx(key));
    for (const std::string& choice : item->m_Choices) box->addItem(QString::fromStdString(choice));
    box->setCurrentText(QString::fromStdString(param.GetValStr(key)));
    box->setToolTip(QString::fromStdString(item->m_strHint));
    return box;
}

} // namespace

TFormMopacSetting::TFormMopacSetting(const std::vector<std::string>& keywords, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("MOPAC Setup"));
    m_param.SetFromKeyword(IsMopacKeyword(keywords) ? keywords : GetMopacInitialKeyword());
    m_hamiltonian = Choices(m_param, "HAMILTO", this);
    m_method = Choices(m_param, "METHOD", this);
    m_charge = new QLineEdit(QString::fromStdString(m_param.GetValStr("CHARGE")), this);
    m_multiplicity = Choices(m_param, "MULTIPLICITY", this);
    m_others = new QLineEdit(QString::fromStdString(m_param.GetValStr("OTHERS")), this);
    m_title = new QLineEdit(QString::fromStdString(m_param.GetValStr("COMMENT")), this);
    m_format = Choices(m_param, "FORMAT", this);
    m_preview = new QPlainTextEdit(this);
    m_preview->setReadOnly(true);
    auto* form = new QFormLayout(this);
    form->addRow(tr("Parameter set"), m_hamiltonian);
    form->addRow(tr("Method"), m_method);
    form->addRow(tr("Charge"), m_charge);
    form->addRow(tr("Multiplicity"), m_multiplicity);
    form->addRow(tr("Other keywords"), m_others);
    form->addRow(tr("Title"), m_title);
    form->addRow(tr("Coordinates"), m_format);
    form->addRow(m_preview);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormMopacSetting::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFormMopacSetting::reject);
    for (QComboBox* box : {m_hamiltonian, m_method, m_multiplicity, m_format})
        connect(box, &QComboBox::currentTextChanged, this, &TFormMopacSetting::Changed);
    for (QLineEdit* edit : {m_charge, m_others, m_title})
        connect(edit, &QLineEdit::textChanged, this, &TFormMopacSetting::Changed);
    // Changed runs once here so the preview is filled and the param holds the widget values before
    // any edit.
    Changed();
}

void TFormMopacSetting::Changed()
{
    m_param.SetVal("HAMILTO", m_hamiltonian->currentText().toStdString());
    m_param.SetVal("METHOD", m_method->currentText().toStdString());
    // Charge and other keywords are trimmed, while the title is kept as typed.
    m_param.SetVal("CHARGE", m_charge->text().trimmed().toStdString());
    m_param.SetVal("MULTIPLICITY", m_multiplicity->currentText().toStdString());
    m_param.SetVal("OTHERS", m_others->text().trimmed().toStdString());
    m_param.SetVal("COMMENT", m_title->text().toStdString());
    m_param.SetVal("FORMAT", m_format->currentText().toStdString());
    QString text;
    for (const std::string& line : m_param.GetKeyword()) text += QString::fromStdString(line) + "\n";
    m_preview->setPlainText(text);
}

void TFormMopacSetting::accept()
{
    // An invalid param leaves the dialog open, with no message from here.
    if (m_param.IsValid()) QDialog::accept();
}
