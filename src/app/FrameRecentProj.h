#pragma once
#include <QWidget>

class QAction;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// The recently used projects with their summary status, re-read every five
// seconds. Double-click opens one; "Delete project" removes its folder.
class TFrameRecentProj : public QWidget {
    Q_OBJECT
public:
    explicit TFrameRecentProj(QWidget* parent);

    // Re-reads the list from the settings and every project in it.
    void Refresh();
    QTreeWidget* List() const { return m_list; }
    QTimer* RefreshTimer() const { return m_timer; }
    QAction* DeleteAction() const { return m_delete; }

signals:
    void OpenRequested(const QString& projFile);
    void Deleted(const QString& projFile);

private:
    void DeleteC();

    QTreeWidget* m_list;
    QTimer* m_timer;
    QAction* m_delete;
};
