#pragma once
#include <QDialog>
#include <string>

class QPlainTextEdit;

// The program's own editor for a small text file (reference tables, job
// script templates): Save writes the whole file at once, so an error leaves
// the old contents in place.
class TFormTextEditor : public QDialog {
    Q_OBJECT
public:
    explicit TFormTextEditor(const std::string& file, QWidget* parent = nullptr);
    QPlainTextEdit* Text() const { return m_text; }
    // False after a message naming the file.
    bool Save();

private:
    std::string m_file;
    QPlainTextEdit* m_text;
};
