// The Edit menu of the main window and its tool bar entries.
#include "app/ElementSelector.h"
#include "app/FormMain.h"
#include "fileio/PartsLibrary.h"
#include "jobs/Env.h"
#include "model/EditCommands.h"
#include "model/EditHistory.h"
#include "view/ThreeView3D.h"

#include <QComboBox>
#include <QMenuBar>
#include <QToolBar>

#include <functional>

namespace {

// Menu items are named after their command so that tests and tool bars find them.
QAction* AddCommand(QMenu* menu, const QString& text, const char* name, const std::function<void()>& command,
                    const QKeySequence& key = {})
{
    QAction* action = menu->addAction(text, menu, command);
    action->setObjectName(name);
    if (!key.isEmpty()) action->setShortcut(key);
    return action;
}

template <class Command>
std::function<void()> Run(Command command)
{
    return [command] { command(); };
}

std::vector<std::string> FragmentFolders() { return {TEnv::GetZVSystemZVYPath(), TEnv::GetUserZVYPath()}; }

} // namespace

void TFormMain::CreateEditMenu()
{
    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    m_undo = AddCommand(edit, tr("&Undo"), "UndoC", Run(TEditMenu::UndoC), QKeySequence::Undo);
    m_redo = AddCommand(edit, tr("&Redo"), "RedoC", Run(TEditMenu::RedoC), QKeySequence(Qt::CTRL | Qt::Key_Y));
    edit->addSeparator();
    AddCommand(edit, tr("&Delete Atom"), "DeleteC", [this] { DeleteC(); }, QKeySequence::Delete);
    AddCommand(edit, tr("Change &Element"), "ChangeElementC",
               [this] { TEditMenu::ChangeElementC(m_elements->currentText().toStdString()); });

    QMenu* geometry = edit->addMenu(tr("&Geometry"));
    AddCommand(geometry, tr("Change &Distance..."), "SetLengthC", Run(TEditMenu::SetLengthC));
    AddCommand(geometry, tr("Change &Angle..."), "SetAngleC", Run(TEditMenu::SetAngleC));
    AddCommand(geometry, tr("Change D&ihedral Angle..."), "SetDihedralC", Run(TEditMenu::SetDihedralC));

    QMenu* bonds = edit->addMenu(tr("&Bonds"));
    AddCommand(bonds, tr("&Add Bond"), "AddBondC", Run(TEditMenu::AddBondC));
    AddCommand(bonds, tr("&Delete Bond"), "DeleteBondC", Run(TEditMenu::DeleteBondC));
    AddCommand(bonds, tr("&Regenerate Connectivity"), "RegenerateConnectC", Run(TEditMenu::RegenerateConnectC));

    QMenu* hydrogens = edit->addMenu(tr("&Hydrogens"));
    AddCommand(hydrogens, tr("Add Hydrogens to &All Atoms"), "AddHAllC", Run(TEditMenu::AddHAllC));
    AddCommand(hydrogens, tr("Add Hydrogen to &Selected Atoms"), "AddHOnSelectedAtomC",
               Run(TEditMenu::AddHOnSelectedAtomC));
    AddCommand(hydrogens, tr("Ad&just Coordinates"), "AdjustHC", Run(TEditMenu::AdjustHC));
    AddCommand(hydrogens, tr("&Delete All Hydrogens"), "DeleteHydrogenC", Run(TEditMenu::DeleteHydrogenC));

    QMenu* partial = edit->addMenu(tr("&Selected Atoms"));
    AddCommand(partial, tr("&Move..."), "PartiallyMoveC", Run(TEditMenu::PartiallyMoveC));
    AddCommand(partial, tr("&Rotate..."), "PartiallyRotateC", Run(TEditMenu::PartiallyRotateC));
    AddCommand(partial, tr("&Delete"), "PartiallyDeleteC", [] { TEditMenu::PartiallyDeleteC(true); });
    partial->addSeparator();
    AddCommand(partial, tr("&Copy"), "PartiallyCopyC", Run(TEditMenu::PartiallyCopyC), QKeySequence::Copy);
    AddCommand(partial, tr("Cu&t"), "PartiallyCutC", Run(TEditMenu::PartiallyCutC), QKeySequence::Cut);
    AddCommand(partial, tr("&Paste"), "PartiallyPasteC", Run(TEditMenu::PartiallyPasteC), QKeySequence::Paste);

    QMenu* orientation = edit->addMenu(tr("&Orientation"));
    AddCommand(orientation, tr("Set &Orientation by Marked Atoms"), "OrientationSetC",
               Run(TEditMenu::OrientationSetC));
    AddCommand(orientation, tr("Set Origin"), "OrientationSetOriginC", Run(TEditMenu::OrientationSetOriginC));
    AddCommand(orientation, tr("Rotate to &Principal Axes"), "RotatePrincipalAxesC",
               Run(TEditMenu::RotatePrincipalAxesC));
    orientation->addSeparator();
    const char* swapNames[] = {"SwapAxesXY", "SwapAxesYZ", "SwapAxesZX"};
    const QStringList swapTexts{tr("Swap x and y"), tr("Swap y and z"), tr("Swap z and x")};
    const char* invertNames[] = {"InvertAxisX", "InvertAxisY", "InvertAxisZ"};
    const QStringList invertTexts{tr("Invert x"), tr("Invert y"), tr("Invert z")};
    for (int axis = 0; axis < 3; ++axis)
        AddCommand(orientation, swapTexts[axis], swapNames[axis], [axis] { TEditMenu::SwapAxesC(axis); });
    for (int axis = 0; axis < 3; ++axis)
        AddCommand(orientation, invertTexts[axis], invertNames[axis], [axis] { TEditMenu::InvertAxisC(axis); });
    AddCommand(orientation, tr("&Enantiomer"), "EnantiomerC", Run(TEditMenu::EnantiomerC));

    edit->addSeparator();
    AddCommand(edit, tr("Sort Atoms by &Molecule"), "SortByMoleculeC", Run(TEditMenu::SortByMoleculeC));
    AddCommand(edit, tr("Delete &Cell"), "DeleteCellC", Run(TEditMenu::DeleteCellC));
    AddCommand(edit, tr("Change Densit&y..."), "ChangeDensityC", Run(TEditMenu::ChangeDensityC));
    m_replacePart = AddCommand(edit, tr("Replace with &Fragment"), "ReplacePartC", [this] { ReplacePartC(); });
}

void TFormMain::AddEditToolBar(QToolBar* tools)
{
    tools->addSeparator();
    tools->addAction(m_undo);
    tools->addAction(m_redo);
    tools->addSeparator();
    m_fragments = new QComboBox(tools);
    m_fragments->setObjectName("FragmentSelector");
    for (const std::string& name : TPartsLibrary::ReadPartsList(FragmentFolders()))
        m_fragments->addItem(QString::fromStdString(name));
    m_fragments->setCurrentText("-CH3");
    tools->addWidget(m_fragments);
    tools->addAction(m_replacePart);
}

void TFormMain::AttachEditCommands()
{
    TEditMenu::Attach(&m_model, {[this] { StructureChanged(); }, [this] { m_view->MarksChanged(); }});
    TEditMenu::Options().bKeepZMatrix = TEnv::Settings().Values().m_edit.m_keepZMatrixConnectivity;
    TEditHistory::SetOnChanged([this] { RefreshUndoRedo(); });
    RefreshUndoRedo();
}

void TFormMain::DetachEditCommands()
{
    TEditHistory::SetOnChanged({});
    TEditMenu::Attach(nullptr, {});
}

void TFormMain::RefreshUndoRedo()
{
    m_undo->setEnabled(TEditHistory::GetUndoCount() > 0);
    m_redo->setEnabled(TEditHistory::GetRedoCount() > 0);
}

void TFormMain::DeleteC()
{
    if (m_model.m_iMultiSelect.Empty()) TEditMenu::DeleteAtomC();
    else TEditMenu::PartiallyDeleteC(true);
}

void TFormMain::ReplacePartC()
{
    const std::string file = TPartsLibrary::FindPart(FragmentFolders(), m_fragments->currentText().toStdString());
    TMainModel fragment;
    if (file.empty() || !TPartsLibrary::LoadPart(file, fragment)) return;
    TEditMenu::ReplacePartC(fragment);
}
