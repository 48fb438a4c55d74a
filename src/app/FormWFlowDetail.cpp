/*
 * A dialog holding one block of text in a fixed-width editor. Ok and Cancel only close it, and the
 * caller reads Text() afterwards.
 */
#include "app/FormWFlowDetail.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TFormWFlowDetail::TFormWFlowDetail(const QString& title, const QString& text, QWidget* parent)
    : QDialog(parent), m_text(new QPlainTextEdit(text))
{
    setWindowTitle(title);
    QFont fixed("Monospace");
    // The TypeWriter hint lets Qt fall back to some fixed-width font when no font named Monospace
    // exists.
    fixed.setStyleHint(QFont::TypeWriter);
    m_text->setFont(fixed);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    resize(600, 360);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
