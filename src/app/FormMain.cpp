/*
 * Builds the main window and keeps its widgets in step with the structure model. The constructor
 * puts a coordinate table beside the 3D view and wires the view's pick and rectangle signals to
 * the model's selection. It then creates the menus, panes and edit commands and routes messages
 * through the window's interaction object. StructureChanged is the common refresh after a change:
 * it rebuilds the view, the table, the title and the atom count in the status bar. Recent files
 * and window sizes live in the shared settings, which are written back only once AskSaveChanges
 * lets a close go ahead.
 */
#include "app/FormMain.h"
#include "app/ElementSelector.h"
#include "app/FrameRecentProj.h"
#include "app/SelectMenuActions.h"
#include "app/Startup.h"
#include "jobs/Env.h"
#include "model/AtomParam.h"
#include "model/EditCommands.h"
#include "view/ThreeView3D.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>

// The table starts with 0 rows and 5 columns (number, element, X, Y, Z); RefreshCoordinateList
// fills the rows.
TFormMain::TFormMain(QWidget* parent)
    : QMainWindow(parent), m_interaction(this), m_splitter(new QSplitter(this)), m_view(new TThreeView3D(this)),
      m_coordinates(new QTableWidget(0, 5, this)), m_elements(new TElementSelector(this))
{
    setAcceptDrops(true);
    m_coordinates->setObjectName("CoordinateList");
    m_coordinates->setHorizontalHeaderLabels({"No.", "Element", "X", "Y", "Z"});
    m_coordinates->verticalHeader()->hide();
    // Cells are read-only because the table only mirrors the model and is rebuilt whole on each
    // refresh.
    m_coordinates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_splitter->addWidget(m_coordinates);
    m_splitter->addWidget(m_view);
    setCentralWidget(m_splitter);
    // The view reads the window's own model by address; later assignments into m_model, as in
    // OpenFile, keep that address.
    m_view->SetModel(&m_model);
    connect(m_view, &TThreeView3D::AtomPicked, this, &TFormMain::AtomPicked);
    // A rectangle selection replaces the multi-selection rather than adding to it: old marks are
    // cleared, each returned index is set, and the marks are redrawn once.
    connect(m_view, &TThreeView3D::RectangleSelected, this, [this](std::vector<int> atoms) {
        m_model.ClearMultiSelect();
        for (const int i : atoms) m_model.SetMultiSelect(i, true);
        m_view->MarksChanged();
    });

    // CreateMenus must run before RefreshRecentFiles, which needs m_recentMenu, and
    // CreateProjectPanes must run before any close, because StoreGeometry reads the project dock.
    CreateMenus();
    CreateProjectPanes();
    CreateAnimationPane();
    AttachEditCommands();

    // The bar starts hidden and sits as a permanent status widget, so temporary status messages do
    // not replace it.
    auto* progress = new QProgressBar(this);
    progress->setVisible(false);
    statusBar()->addPermanentWidget(progress);
    m_interaction.SetProgressBar(progress);
    // From here on, messages go through this window in interactive mode; the destructor clears the
    // sink again before the window is gone.
    TMessage::SetInteraction(&m_interaction);
    TMessage::SetMode(EMsgMode::Interactive);

    // Restoring, filling the recent list and the first refresh run last, after every widget they
    // touch exists.
    RestoreGeometry();
    RefreshRecentFiles();
    StructureChanged();
}

TFormMain::~TFormMain()
{
    DetachEditCommands();
    TMessage::SetInteraction(nullptr);
}

void TFormMain::CreateMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QAction* open = file->addAction(tr("&Open..."), QKeySequence::Open, this, &TFormMain::OpenC);
    file->addAction(tr("&New"), QKeySequence::New, this, &TFormMain::NewC);
    file->addAction(tr("&Append..."), this, &TFormMain::AppendC);
    QAction* save = file->addAction(tr("&Save"), QKeySequence::Save, this, &TFormMain::SaveC);
    file->addAction(tr("Save &As..."), QKeySequence::SaveAs, this, &TFormMain::SaveAsC);
    file->addAction(tr("&Close"), this, &TFormMain::CloseC);
    file->addSeparator();
    file->addAction(tr("New &Project..."), this, &TFormMain::NewProjectC);
    file->addAction(tr("Open Pro&ject..."), this, &TFormMain::OpenProjectC);
    file->addSeparator();
    m_recentMenu = file->addMenu(tr("&Recent Files"));
    file->addSeparator();
    // Exit goes through QWidget::close, so it passes through closeEvent and its save question.
    file->addAction(tr("E&xit"), QKeySequence::Quit, this, &QWidget::close);

    CreateEditMenu();
    CreateCrystalMenu();

    QMenu* view = menuBar()->addMenu(tr("&View"));
    QMenu* representation = view->addMenu(tr("&Molecular Representation"));
    representation->addAction(tr("&Ball and Stick"), this, [this] { m_view->SetRepresentation(DRAW_BS); });
    representation->addAction(tr("&Slim"), this, [this] { m_view->SetRepresentation(DRAW_SLIM); });
    representation->addAction(tr("&Wire"), this, [this] { m_view->SetRepresentation(DRAW_WIRE); });
    view->addAction(tr("&Three Views"), this, [this] { m_view->SetThreeViews(!m_view->IsThreeViews()); });
    view->addAction(tr("&Fit to Window"), this, [this] { m_view->FitToWindow(); });
    view->addAction(tr("&Reset Camera"), this, [this] { m_view->ResetCamera(); });
    QMenu* along = view->addMenu(tr("&Look Along"));
    // There is one action per axis, labelled x, y or z, and each lambda captures its own axis
    // index by value.
    for (int axis = 0; axis < 3; ++axis)
        along->addAction(QString("xyz").mid(axis, 1), this, [this, axis] { m_view->LookAlongAxis(axis); });
    view->addAction(tr("&Export Image..."), this, &TFormMain::ExportImageC);
    view->addAction(tr("&Copy Image"), this, [this] { m_view->CopyToClipboard(); });
    QMenu* colours = view->addMenu(tr("&Color Set"));
    const QStringList setNames{tr("Default"), tr("Classic"), tr("Jmol"), tr("RasMol")};
    // Set numbers start at 1, so the second name, Classic, calls ColorSetC(2).
    for (int set = 1; set <= setNames.size(); ++set)
        colours->addAction(setNames[set - 1], this, [this, set] { ColorSetC(set); });

    // The select menu object is parented to the window, which keeps it alive; its callback redraws
    // the marks after each selection change.
    menuBar()->addMenu((new TSelectMenu(m_model, [this] { m_view->MarksChanged(); }, this))->Menu());
    CreateSolverMenu();

    CreateCalculationMenu();

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->addAction(tr("&About Zelvane"), this, &TFormMain::AboutC);

    QToolBar* tools = addToolBar(tr("Main"));
    tools->setObjectName("MainToolBar");
    tools->addAction(open);
    tools->addAction(save);
    tools->addWidget(m_elements);
    AddEditToolBar(tools);
}

// ---- refreshing ----

void TFormMain::StructureChanged()
{
    m_view->ModelChanged();
    RefreshCoordinateList();
    RefreshTitle();
    // Shows the count, e.g. "12 atoms".
    statusBar()->showMessage(tr("%1 atoms").arg(m_model.GetAtomCount()));
}

void TFormMain::RefreshCoordinateList()
{
    const int n = m_model.GetAtomCount();
    // Updates are suspended while every row is rewritten, so the table repaints once instead of
    // once per cell.
    m_coordinates->setUpdatesEnabled(false);
    m_coordinates->setRowCount(n);
    for (int i = 0; i < n; ++i) {
        const RAtom& a = m_model.m_Atoms[i];
        // Row i shows the number i+1 and coordinates with six decimals, e.g. x = 1.5 becomes
        // 1.500000.
        const QStringList cells{QString::number(i + 1), QString::fromStdString(a.GetElement()),
                                QString::number(a.GetPosition().x, 'f', 6), QString::number(a.GetPosition().y, 'f', 6),
                                QString::number(a.GetPosition().z, 'f', 6)};
        for (int c = 0; c < cells.size(); ++c) m_coordinates->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    m_coordinates->setUpdatesEnabled(true);
}

void TFormMain::RefreshTitle()
{
    // Example: project demo, file /a/b.xyz with unsaved changes gives "... - demo: b.xyz *". The
    // project part appears only when a project file is set.
    const QString name = m_model.GetFilePath().empty()
                             ? tr("(no structure)")
                             : QFileInfo(QString::fromStdString(m_model.GetFilePath())).fileName();
    const QString proj = m_proj.GetFileProj().empty() ? QString() : QString::fromStdString(m_proj.GetProjName()) + ": ";
    setWindowTitle(QString("Zelvane - %1%2%3").arg(proj, name, m_model.IsModified() ? " *" : ""));
}

void TFormMain::RefreshRecentFiles()
{
    // The menu is rebuilt from scratch in the settings' order, which RememberFile keeps newest
    // first, and is disabled when empty.
    m_recentMenu->clear();
    for (const std::string& path : TEnv::Settings().Values().m_fileHistory.m_usedFiles) {
        const QString file = QString::fromStdString(path);
        m_recentMenu->addAction(file, this, [this, file] {
            if (AskSaveChanges()) OpenFile(file);
        });
    }
    m_recentMenu->setEnabled(!m_recentMenu->isEmpty());
}

void TFormMain::RememberFile(const QString& path)
{
    // Moves the path to the front and removes any earlier copy, so each path is listed once.
    auto& files = TEnv::Settings().Values().m_fileHistory.m_usedFiles;
    const std::string p = path.toStdString();
    std::erase(files, p);
    files.insert(files.begin(), p);
    // The limit is at least 1 even when the setting is zero or negative; e.g. with a limit of 5
    // and 6 entries, the oldest entry is dropped.
    const auto limit = static_cast<size_t>(std::max(1, TEnv::Settings().Values().m_file.m_maxRecentFiles));
    if (files.size() > limit) files.resize(limit);
    RefreshRecentFiles();
}

// ---- window geometry, kept in the settings ----

void TFormMain::RestoreGeometry()
{
    // Stored sizes are clamped to minimums, so a fresh or bad setting still gives at least a
    // 400x300 window and splitter parts of at least 100 pixels.
    const RViewSettings& v = TEnv::Settings().Values().m_view;
    resize(std::max(400, v.m_mainWidth), std::max(300, v.m_mainHeight));
    m_coordinates->setVisible(v.m_showCoordArea);
    // The view gets the rest of the stored width; e.g. a width of 1000 and a coordinate area of
    // 300 give {300, 700}.
    m_splitter->setSizes({std::max(100, v.m_coorAreaWidth), std::max(100, v.m_mainWidth - v.m_coorAreaWidth)});
}

void TFormMain::StoreGeometry()
{
    // This writes only the in-memory settings; closeEvent saves them to disk afterwards.
    RViewSettings& v = TEnv::Settings().Values().m_view;
    v.m_mainWidth = width();
    v.m_mainHeight = height();
    v.m_coorAreaWidth = m_coordinates->width();
    v.m_recentProjWidth = m_recentProjs->width();
    v.m_workDirHeight = m_projDock->height();
}

// ---- events ----

bool TFormMain::AskSaveChanges()
{
    // With nothing to lose, closing may go ahead without asking.
    if (!m_model.IsModified()) return true;
    const char* question =
        m_proj.GetFileProj().empty() ? "Do you want to save changes?" : "Do you want to overwrite and save changes?";
    const EMsgResult answer =
        TMessage::Show(question, EMsgType::Confirmation, EMsgButtons::YesNoCancel, EMsgResult::Yes);
    // Cancel stops the caller and No discards the changes. Yes saves, and a save that fails or is
    // cancelled, such as an empty Save As path, also stops the caller.
    if (answer == EMsgResult::Cancel) return false;
    if (answer == EMsgResult::No) return true;
    return SaveC();
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    // A refused close keeps the window open and writes nothing.
    if (!AskSaveChanges()) {
        event->ignore();
        return;
    }
    // Geometry, atom parameters and settings are written only once the close is certain.
    StoreGeometry();
    TAtomParam::SaveParam(TEnv::GetUserPrefPath() + TAtomParam::kUserFileName);
    TEnv::SaveSettings();
    event->accept();
}

void TFormMain::dragEnterEvent(QDragEnterEvent* event)
{
    // Any URL list is accepted on entry; the one-file rule is checked on drop.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1) {
        ShowMessage("Drop only one file.", EMsgType::Warning);
        return;
    }
    event->acceptProposedAction();
    // The file opens only if the save question was not cancelled.
    if (AskSaveChanges()) OpenFile(urls.front().toLocalFile());
}

void TFormMain::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape aborts an edit in progress and clears the status line, and it is not passed on to
        // the base class.
        TEditMenu::AbortEditing();
        statusBar()->clearMessage();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TFormMain::AtomPicked(int index)
{
    m_model.SetSelectedAtom(index);
    m_view->MarksChanged();
    statusBar()->showMessage(QString::fromStdString(m_model.m_Atoms[index].GetStrInfo()));
}

void TFormMain::ExportImageC()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Export Image"), QString(), tr("PNG image (*.png)"));
    // Cancel gives an empty path and does nothing; only a failed write is reported.
    if (!path.isEmpty() && !m_view->SaveImage(path))
        ShowMessage("ERROR: Failed to write " + path.toStdString(), EMsgType::Error);
}

void TFormMain::AboutC()
{
    ShowMessage("Zelvane " ZELVANE_VERSION "\nA molecular-modelling front end.", EMsgType::Information);
}
