/*
 * A log window that tails a text file. Follow resets the read state, reads at once and starts a
 * one-second timer. Each tick calls ReadNew, which first runs the optional fetch to refresh the
 * local copy and then reads only the bytes added since the stored offset. Text after the last
 * newline is held back until its line is complete. Dropping a local file onto the window follows
 * that file without a fetch.
 */
#include "app/FormTailf.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <fstream>

TFormTailf::TFormTailf(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(tr("Log Viewer"));
    setAcceptDrops(true);
    m_view = new QPlainTextEdit(this);
    m_view->setReadOnly(true);
    m_view->setPlaceholderText(tr("(Drop text file here)"));
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The text view refuses drops so that they reach this window's own drag and drop handlers.
    m_view->setAcceptDrops(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TFormTailf::ReadNew);
    resize(700, 500);
}

// Resets the offset, the held-back text and the view, so a new file is read from its start.
void TFormTailf::Follow(const std::string& file, std::function<bool()> fetch)
{
    m_file = file;
    m_fetch = std::move(fetch);
    m_position = 0;
    m_partial.clear();
    m_view->clear();
    setWindowTitle(tr("Log Viewer (%1)").arg(QString::fromStdString(file)));
    ReadNew();
    m_timer->start();
}

void TFormTailf::ReadNew()
{
    // Before any Follow call there is no file to read.
    if (m_file.empty()) return;
    // A slow fetch must not let ticks pile up.
    m_timer->blockSignals(true);
    if (m_fetch) m_fetch();
    std::ifstream in(m_file, std::ios::binary);
    in.seekg(0, std::ios::end);
    // When the file cannot be opened the stream is in a failed state, so both branches below are
    // skipped.
    const long long size = in.tellg();
    // A file written anew from the start is read again from its start.
    if (in && size < m_position) {
        // For example, with a stored offset of 5000 and a size now of 1200, the view restarts from
        // byte 0.
        m_position = 0;
        m_partial.clear();
        m_view->clear();
    }
    std::string added;
    if (in && size > m_position) {
        in.seekg(m_position);
        // Exactly the bytes past the stored offset are read, and the offset then moves to the end.
        added.resize(static_cast<size_t>(size - m_position));
        in.read(added.data(), static_cast<std::streamsize>(added.size()));
        m_position = size;
    }
    m_timer->blockSignals(false);
    // The held-back text goes in front of the new bytes. With "abc" held and "def\nxy" added,
    // "abcdef" is shown and "xy" is kept.
    const std::string text = m_partial + added;
    const size_t end = text.rfind('\n');
    if (end == std::string::npos) {
        m_partial = text;
        return;
    }
    m_partial = text.substr(end + 1);
    // Only complete lines are appended, one per newline.
    for (const QString& line : QString::fromStdString(text.substr(0, end)).split('\n')) m_view->appendPlainText(line);
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
}

void TFormTailf::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags that carry URLs are accepted. dropEvent then takes the first URL if it is a local
    // file.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFormTailf::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first URL is used, and only when it names a local file.
    if (urls.isEmpty() || !urls.front().isLocalFile()) return;
    Follow(urls.front().toLocalFile().toStdString());
    event->acceptProposedAction();
}

void TFormTailf::closeEvent(QCloseEvent* event)
{
    // The timer is stopped so that no tick reads the file after the window has closed.
    m_timer->stop();
    QWidget::closeEvent(event);
}
