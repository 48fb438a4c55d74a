#include "app/SelectMenuActions.h"
#include "app/GroupPickDialog.h"
#include "fileio/GroupIndexFile.h"
#include "jobs/VoronoiNeighbours.h"
#include "model/RegisteredGroups.h"
#include "model/Selection.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>

namespace {

QStringList GroupNames()
{
    QStringList names;
    for (int i = 0; i < TRegisteredGroups::GetCount(); ++i) names << QString::fromStdString(TRegisteredGroups::GetName(i));
    return names;
}

} // namespace

TSelectMenu::TSelectMenu(TMainModel& model, std::function<void()> selectionChanged, QWidget* parent)
    : QObject(parent), m_model(model), m_selectionChanged(std::move(selectionChanged)), m_parent(parent),
      m_menu(new QMenu(tr("&Select"), parent)), m_groupMenu(new QMenu(tr("Registered &Groups"), m_menu))
{
    m_menu->setObjectName("SelectMenu");
    m_groupMenu->setObjectName("RegisteredGroupsMenu");
    m_menu->addAction(tr("Select &All"), this, &TSelectMenu::SelectAllC);
    m_menu->addAction(tr("Select &None"), this, &TSelectMenu::SelectNoneC);
    m_menu->addAction(tr("&Invert Selection"), this, &TSelectMenu::InvertSelectionC);
    m_menu->addSeparator();
    m_menu->addAction(tr("Select &Terminal Atoms"), this, &TSelectMenu::SelectSurfaceIsolatedC);
    m_menu->addAction(tr("Select Atoms &Split by Marker"), this, &TSelectMenu::SelectAtomsSplitByMarkerC);
    m_menu->addAction(tr("&Expand to Neighbor Atoms"), this, [this] { ExpandToNeighC(false); });
    m_menu->addAction(tr("Expand to Neighbor &Molecules"), this, [this] { ExpandToNeighC(true); });
    m_menu->addSeparator();
    m_menu->addAction(tr("&Register Group..."), this, &TSelectMenu::RegisterSelectedGroup);
    m_menu->addMenu(m_groupMenu);
    m_menu->addAction(tr("&Concatenate and Transpose Groups..."), this, &TSelectMenu::CatAndTransposeGroups);
    m_menu->addAction(tr("&Load GROMACS Index File..."), this, [this] { LoadGroupFromNdx({}); });
    m_menu->addAction(tr("Sa&ve GROMACS Index File..."), this, &TSelectMenu::SaveGroupToNdx);
    // Groups are process-wide and may change elsewhere.
    connect(m_groupMenu, &QMenu::aboutToShow, this, &TSelectMenu::UpdateGroupList);
    UpdateGroupList();
}

void TSelectMenu::Done() { m_selectionChanged(); }

void TSelectMenu::GroupsChanged()
{
    UpdateGroupList();
    Done();
}

void TSelectMenu::SelectAllC()
{
    Selection::SelectAll(m_model);
    Done();
}

void TSelectMenu::SelectNoneC()
{
    Selection::SelectNone(m_model);
    Done();
}

void TSelectMenu::InvertSelectionC()
{
    Selection::Invert(m_model);
    Done();
}

void TSelectMenu::SelectSurfaceIsolatedC()
{
    Selection::SelectTerminalAtoms(m_model);
    Done();
}

void TSelectMenu::SelectAtomsSplitByMarkerC()
{
    Selection::SelectSplitByMarker(m_model);
    Done();
}

void TSelectMenu::ExpandToNeighC(bool bByMolecule)
{
    if (TVoronoiNeighbours::ExpandSelection(m_model, bByMolecule, TVoronoiNeighbours::DefaultRun())) Done();
}

bool TSelectMenu::RegisterSelectedGroup()
{
    const bool added = TRegisteredGroups::RegisterSelected(m_model);
    GroupsChanged();
    return added;
}

void TSelectMenu::UpdateGroupList()
{
    // Not clear(): the item whose command rebuilds the list may still be
    // emitting its signal.
    for (QAction* item : m_groupMenu->actions()) {
        m_groupMenu->removeAction(item);
        item->deleteLater();
    }
    if (TRegisteredGroups::GetCount() == 0) {
        m_groupMenu->addAction(tr("(No registered group)"))->setEnabled(false);
        return;
    }
    for (int i = 0; i < TRegisteredGroups::GetCount(); ++i) {
        QAction* item = m_groupMenu->addAction(QString::fromStdString(TRegisteredGroups::Caption(i)));
        item->setData(i);
        connect(item, &QAction::triggered, this, [this, item] { SelectRegisteredGroup(item); });
    }
    m_groupMenu->addSeparator();
    m_groupMenu->addAction(tr("Delete Registered Group..."), this, &TSelectMenu::DeleteRegisteredGroup);
}

void TSelectMenu::SelectRegisteredGroup(const QAction* sender)
{
    if (TRegisteredGroups::Recall(sender->data().toInt(), m_model)) Done();
}

bool TSelectMenu::DeleteRegisteredGroup()
{
    bool ok = false;
    const QString name = QInputDialog::getItem(m_parent, tr("Delete Registered Group"), tr("Select group to be deleted"),
                                               GroupNames(), 0, false, &ok);
    if (!ok) return false;
    const bool deleted = TRegisteredGroups::Delete(TRegisteredGroups::IndexOf(name.toStdString()));
    GroupsChanged();
    return deleted;
}

void TSelectMenu::CatAndTransposeGroups()
{
    TGroupPickDialog dialog(tr("Concatenate and transpose groups"), tr("Select groups"), GroupNames(), m_parent);
    if (dialog.exec() != QDialog::Accepted) return;
    TRegisteredGroups::CatAndTranspose(dialog.Picked());
    GroupsChanged();
}

bool TSelectMenu::LoadGroupFromNdx(const QString& file)
{
    const bool ask = file.isEmpty();
    const QString path = ask ? QFileDialog::getOpenFileName(m_parent, tr("Gromacs Index File"), QString(),
                                                            tr("Gromacs Index File (*.ndx)"))
                             : file;
    if (path.isEmpty()) return false;
    const bool loaded = TGroupIndexFile::Load(path.toStdString(), ask);
    GroupsChanged();
    return loaded;
}

void TSelectMenu::SaveGroupToNdx()
{
    if (!TGroupIndexFile::CheckHasGroups()) return;
    QString path = QFileDialog::getSaveFileName(m_parent, tr("Gromacs index file"), QString(),
                                                tr("Gromacs index file (*.ndx)"));
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += ".ndx";
    TGroupIndexFile::Save(path.toStdString());
}
