/*
 * Shows the recently used projects from the settings' file history as a two-column list,
 * re-reading every project file on a timer, when the widget is built and after a delete. Each row
 * keeps its project file path in column 0's user data. Refresh walks the history in order. It
 * reuses the row at the same position when its path matches, inserts a new row otherwise, and
 * drops rows left past the end. Double-click emits the stored path. The Delete action asks,
 * removes the project, takes it out of the history and redraws.
 */
#include "app/FrameRecentProj.h"
#include "app/ProjStatusColor.h"
#include "app/QuietMessages.h"
#include "app/WorkDirDelete.h"
#include "jobs/Env.h"
#include "jobs/Proj.h"
#include "jobs/ProjPaths.h"
#include "jobs/ProjStatusText.h"

#include <QAction>
#include <QHeaderView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Five seconds between re-reads.
constexpr int kRefreshMs = 5000;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Name, summary and tooltip of one project, or nothing when it cannot be read.
struct RRecentProj {
    QString name, summary, hint;
};

// A missing or unparsable project file gives nothing, so Refresh leaves that project out instead
// of showing an empty row.
std::optional<RRecentProj> ReadRecent(const std::string& projFile)
{
    if (!CheckProjFileExists(projFile)) return std::nullopt;
    TProj proj;
    if (!proj.ReadFile(projFile)) return std::nullopt;
    return RRecentProj{Q(proj.GetProjName()), Q(SummaryText(proj.GetStatusWhole())), Q(GetHintMsg(projFile))};
}

void Fill(QTreeWidgetItem* row, const RRecentProj& proj)
{
    // Set only what differs, so that an unchanged list does not repaint.
    if (row->text(0) != proj.name) row->setText(0, proj.name);
    if (row->text(1) != proj.summary) row->setText(1, proj.summary);
    // Only column 0's tool tip is compared, but both columns get the same text.
    if (row->toolTip(0) != proj.hint) {
        row->setToolTip(0, proj.hint);
        row->setToolTip(1, proj.hint);
    }
    // An invalid colour means no tint for this summary; the default brushes then put back the
    // normal palette, so a row whose status lost its tint looks plain again.
    const QColor tint = StatusRowColor(proj.summary);
    for (int column = 0; column < 2; ++column) {
        row->setBackground(column, tint.isValid() ? QBrush(tint) : QBrush());
        row->setForeground(column, tint.isValid() ? QBrush(Qt::black) : QBrush());
    }
}

} // namespace

// The list's right-click menu is made from the actions added to it, here only Delete.
TFrameRecentProj::TFrameRecentProj(QWidget* parent)
    : QWidget(parent), m_list(new QTreeWidget(this)), m_timer(new QTimer(this)),
      m_delete(new QAction(tr("Delete project"), this))
{
    setObjectName("RecentProjects");
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({tr("Recent Project"), tr("Status")});
    m_list->setRootIsDecorated(false);
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_list->addAction(m_delete);
    // The name column takes the spare width and the status column fits its text; last-section
    // stretching is turned off so the status column does not widen too.
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);

    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* row) { emit OpenRequested(row->data(0, Qt::UserRole).toString()); });
    connect(m_delete, &QAction::triggered, this, &TFrameRecentProj::DeleteC);
    connect(m_timer, &QTimer::timeout, this, &TFrameRecentProj::Refresh);
    // The first Refresh runs at once, so the list is not empty for the first five seconds.
    m_timer->start(kRefreshMs);
    Refresh();
}

void TFrameRecentProj::Refresh()
{
    const ScopedQuietMessages quiet;
    // Counts only readable projects, so it is a position in the list, not in the history: history
    // [a, b missing, c] gives a at 0 and c at 1.
    int row = 0;
    for (const std::string& projFile : TEnv::Settings().Values().m_fileHistory.m_usedProjects) {
        const std::optional<RRecentProj> proj = ReadRecent(projFile);
        if (!proj) continue;
        QTreeWidgetItem* item = m_list->topLevelItem(row);
        // A mismatch inserts a row here rather than searching for the old one. List [a, c] with
        // history [c, a] becomes [c, a, c], reuses a at 1, and the loop below deletes the stale c
        // at 2.
        if (!item || item->data(0, Qt::UserRole).toString() != Q(projFile)) {
            item = new QTreeWidgetItem;
            item->setData(0, Qt::UserRole, Q(projFile));
            m_list->insertTopLevelItem(row, item);
        }
        Fill(item, *proj);
        ++row;
    }
    while (m_list->topLevelItemCount() > row) delete m_list->takeTopLevelItem(row);
    // Delete stays disabled while the list is empty.
    m_delete->setEnabled(m_list->topLevelItemCount() > 0);
}

void TFrameRecentProj::DeleteC()
{
    // Nothing happens when no row is current.
    const QTreeWidgetItem* row = m_list->currentItem();
    if (!row) return;
    const QString projFile = row->data(0, Qt::UserRole).toString();
    // When DeleteProjAsking returns false, the history is left untouched.
    if (!DeleteProjAsking(projFile.toStdString())) return;
    // Removes every history entry equal to the path. The list is redrawn before Deleted is
    // emitted, so receivers see the updated list.
    std::erase(TEnv::Settings().Values().m_fileHistory.m_usedProjects, projFile.toStdString());
    Refresh();
    emit Deleted(projFile);
}
