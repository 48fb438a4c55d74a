#pragma once
#include <QDialog>

class QPlainTextEdit;

// The detailed editor of one workflow step: its whole keyword text, edited
// by hand.
class TFormWFlowDetail : public QDialog {
    Q_OBJECT
public:
    TFormWFlowDetail(const QString& title, const QString& text, QWidget* parent = nullptr);
    QPlainTextEdit* Text() const { return m_text; }

private:
    QPlainTextEdit* m_text;
};
