#pragma once
#include "model/MainModel.h"

#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QWidget;

// The select menu: fills the multi-selection of the main window's structure
// and manages the registered groups. Every command ends by calling
// selectionChanged, which redraws the view.
class TSelectMenu : public QObject {
    Q_OBJECT
public:
    TSelectMenu(TMainModel& model, std::function<void()> selectionChanged, QWidget* parent);
    QMenu* Menu() const { return m_menu; }
    QMenu* GroupMenu() const { return m_groupMenu; }

    void SelectAllC();
    void SelectNoneC();
    void InvertSelectionC();
    void SelectSurfaceIsolatedC();
    void SelectAtomsSplitByMarkerC();
    void ExpandToNeighC(bool bByMolecule);

    bool RegisterSelectedGroup();
    // One item per registered group, then "Delete Registered Group...".
    void UpdateGroupList();
    void SelectRegisteredGroup(const QAction* sender);
    bool DeleteRegisteredGroup();
    void CatAndTransposeGroups();
    // An empty file asks for one (and whether to keep the groups there are).
    bool LoadGroupFromNdx(const QString& file);
    void SaveGroupToNdx();

private:
    void Done();
    void GroupsChanged();

    TMainModel& m_model;
    std::function<void()> m_selectionChanged;
    QWidget* m_parent;
    QMenu* m_menu;
    QMenu* m_groupMenu;
};
