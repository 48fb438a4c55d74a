/*
 * Shows a text file in a fixed-width editor dialog and writes the whole text back when Save is
 * pressed. When the write fails, the dialog stays open with the edited text.
 */
#include "app/FormTextEditor.h"
#include "model/AtomicFile.h"
#include "model/Message.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <filesystem>

TFormTextEditor::TFormTextEditor(const std::string& file, QWidget* parent)
    : QDialog(parent), m_file(file), m_text(new QPlainTextEdit)
{
    setWindowTitle(QString::fromStdString(std::filesystem::path(file).filename().string()));
    QFont fixed("Monospace");
    fixed.setStyleHint(QFont::TypeWriter);
    m_text->setFont(fixed);
    std::string content;
    // A file that cannot be read leaves the editor empty and does not stop the dialog from
    // opening.
    if (ReadWholeFile(file, content)) m_text->setPlainText(QString::fromStdString(content));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    resize(700, 500);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // accept closes the dialog only after a successful write, so a failed save keeps the edits
        // on screen.
        if (Save()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool TFormTextEditor::Save()
{
    if (WriteFileAtomically(m_file, m_text->toPlainText().toStdString())) return true;
    ShowMessage("ERROR: Cannot write " + m_file, EMsgType::Error);
    return false;
}
