#pragma once
#include <QWidget>

#include <functional>
#include <string>

class QPlainTextEdit;
class QTimer;

// "Log Viewer": follows a growing text file, appending every line written
// since the last read. A file is dropped onto the window or given; a fetch
// routine, when set, brings a fresh copy of a remote file before each read.
class TFormTailf : public QWidget {
    Q_OBJECT
public:
    explicit TFormTailf(QWidget* parent = nullptr);

    void Follow(const std::string& file, std::function<bool()> fetch = {});
    // One timer tick: fetch, then read what was appended.
    void ReadNew();

    QPlainTextEdit* View() const { return m_view; }
    QTimer* Timer() const { return m_timer; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::string m_file;
    std::function<bool()> m_fetch;
    long long m_position = 0;
    std::string m_partial; // a last line not finished yet
    QPlainTextEdit* m_view;
    QTimer* m_timer;
};
