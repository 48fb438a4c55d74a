/*
 * Generic dialog that edits any TParamCommon by key: one row per item, and below them a read-only
 * preview rebuilt from the keywordOf callback. Every row writes into the set as soon as its text
 * changes, so the set already holds the edits before OK is pressed. OK only asks isValid whether
 * the dialog may close.
 */
#include "app/FormKeywordSetting.h"
#include "solvers/ParamItem.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Puts "\n" between lines but not after the last: {"a","b"} becomes "a\nb", and an empty list
// becomes an empty string.
std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i > 0 ? "\n" : "") + lines[i];
    return text;
}

} // namespace

TFormKeywordSetting::TFormKeywordSetting(const QString& title, TParamCommon& param, TKeywordOf keywordOf,
                                         TIsValid isValid, QWidget* parent)
    : QDialog(parent), m_param(param), m_keywordOf(std::move(keywordOf)), m_isValid(std::move(isValid)),
      m_preview(new QPlainTextEdit(this))
{
    setWindowTitle(title);
    auto* form = new QFormLayout(this);
    for (int i = 0; i < m_param.GetNumItems(); ++i) {
        const TParamItem& item = *m_param.GetItem(i);
        const std::string key = item.m_strKey;
        const QString value = QString::fromStdString(item.m_strValue);
        QWidget* row = nullptr;
        // Any key ending in OTHERS gets the memo, whatever its prefix.
        if (key.ends_with("OTHERS")) {
            // The free text of a set: lines of solver input as they are.
            auto* memo = new QPlainTextEdit(QString::fromStdString(JoinLines(m_param.GetValSL(key))), this);
            // About five text lines high.
            memo->setMaximumHeight(memo->fontMetrics().lineSpacing() * 5);
            connect(memo, &QPlainTextEdit::textChanged, this, [this, key, memo] {
                // The memo stores a list of lines through SplitParamLines itself, then calls
                // Changed with an empty key only to refresh the preview.
                m_param.SetVal(key, SplitParamLines(memo->toPlainText().toStdString()));
                Changed({}, {});
            });
            row = memo;
        } else if (item.m_Choices.empty()) {
            auto* edit = new QLineEdit(value, this);
            connect(edit, &QLineEdit::textChanged, this, [this, key](const QString& text) { Changed(key, text); });
            row = edit;
        } else {
            // Editable: the choices are the usual values, not the only ones.
            auto* box = new QComboBox(this);
            box->setEditable(true);
            for (const std::string& choice : item.m_Choices) box->addItem(QString::fromStdString(choice));
            // The current text is set before connecting, so the starting value does not trigger a
            // write to the set; the line edit above gets its text in its constructor for the same
            // reason.
            box->setCurrentText(value);
            connect(box, &QComboBox::currentTextChanged, this, [this, key](const QString& text) { Changed(key, text); });
            row = box;
        }
        row->setToolTip(QString::fromStdString(item.m_strHint));
        form->addRow(QString::fromStdString(key), row);
        m_rows[key] = row;
    }
    m_preview->setReadOnly(true);
    form->addRow(m_preview);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormKeywordSetting::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFormKeywordSetting::reject);
    // Fills the preview once for the starting values, since no row has changed yet.
    Changed({}, {});
}

void TFormKeywordSetting::Changed(const std::string& key, const QString& value)
{
    // An empty key means the caller stored the value already, so only the preview is rebuilt.
    if (!key.empty()) m_param.SetVal(key, value.trimmed().toStdString());
    QString text;
    for (const std::string& line : m_keywordOf()) text += QString::fromStdString(line) + "\n";
    m_preview->setPlainText(text);
}

void TFormKeywordSetting::accept()
{
    // When the check fails the dialog stays open, but the set keeps the edits already made.
    if (m_isValid()) QDialog::accept();
}
