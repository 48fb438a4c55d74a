/*
 * Runs the New Project dialog, where the user picks one of three location kinds (a typed or
 * browsed folder, the last opened folder, or the user data folder) and a project name. The radio
 * group, the folder box and the browse button all lead to LocationChanged, which proposes a name
 * for the current Location() until the user edits the name box. Save hands the location and name
 * to ConfirmNewProj. Only a non-empty result stores the project file, writes the location kind
 * back to the settings and closes the dialog, so ProjFile() is meaningful only after acceptance.
 */
#include "app/FormSaveProj.h"
#include "app/NewProjCheck.h"
#include "jobs/Env.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The history of the folder box: the locations of the recent projects.
QStringList RecentLocations()
{
    QStringList locations;
    for (const std::string& proj : TEnv::Settings().Values().m_fileHistory.m_usedProjects) {
        // Two levels up from each history entry: "/a/b/proj/proj.xyz" gives "/a/b/proj" from the
        // inner QFileInfo and then "/a/b", the folder that holds the project folder.
        const QString location = QFileInfo(QFileInfo(QString::fromStdString(proj)).absolutePath()).absolutePath();
        // Several projects under one parent share a single entry; the first occurrence in history
        // order keeps its place.
        if (!locations.contains(location)) locations << location;
    }
    return locations;
}

// cleanPath collapses repeated separators and "." or ".." parts, so the label and Location() show
// one normalised form of the user data path.
QString NativeFolder(const std::string& path) { return QDir::cleanPath(QString::fromStdString(path)); }

} // namespace

TFormSaveProj::TFormSaveProj(const QString& lastOpenedFolder, QWidget* parent)
    : QDialog(parent), m_kinds(new QButtonGroup(this)), m_folder(new QComboBox(this)),
      m_lastOpened(lastOpenedFolder), m_name(new QLineEdit(this))
{
    setWindowTitle(tr("New Project"));
    setObjectName("FormSaveProj");
    // Editable so that a folder not in the history can be typed; Location() then reads the typed
    // text.
    m_folder->setEditable(true);
    m_folder->addItems(RecentLocations());
    m_folder->setMinimumContentsLength(40);
    m_name->setObjectName("ProjName");

    auto* arbitrary = new QRadioButton(tr("Folder:"), this);
    auto* last = new QRadioButton(tr("Last opened folder:"), this);
    auto* userData = new QRadioButton(tr("User data folder:"), this);
    m_kinds->addButton(arbitrary, LocArbitrary);
    m_kinds->addButton(last, LocLastOpened);
    m_kinds->addButton(userData, LocUserData);
    auto* browse = new QPushButton(tr("..."), this);
    browse->setToolTip(tr("Location for project"));
    browse->setMaximumWidth(browse->fontMetrics().horizontalAdvance(browse->text()) + 24);

    auto* grid = new QGridLayout;
    grid->addWidget(arbitrary, 0, 0);
    grid->addWidget(m_folder, 0, 1);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(last, 1, 0);
    grid->addWidget(new QLabel(m_lastOpened, this), 1, 1, 1, 2);
    grid->addWidget(userData, 2, 0);
    grid->addWidget(new QLabel(NativeFolder(TEnv::GetUserDataPath()), this), 2, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Project name:"), this), 3, 0);
    grid->addWidget(m_name, 3, 1, 1, 2);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    const int kind = TEnv::Settings().Values().m_file.m_projLoc;
    // A stored kind outside 0..2 (for example from an older or edited settings file) falls back to
    // the free folder, so button() never returns null here.
    m_kinds->button(kind >= LocArbitrary && kind <= LocUserData ? kind : LocArbitrary)->setChecked(true);
    // Called by hand because the signals are connected only below; this fills the first proposed
    // name once the initial kind is set.
    LocationChanged();

    connect(browse, &QPushButton::clicked, this, &TFormSaveProj::BrowseC);
    // idClicked fires only on user clicks, so setChecked calls made in code do not reach
    // LocationChanged through this connection.
    connect(m_kinds, &QButtonGroup::idClicked, this, &TFormSaveProj::LocationChanged);
    connect(m_folder, &QComboBox::currentTextChanged, this, &TFormSaveProj::LocationChanged);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormSaveProj::SaveC);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString TFormSaveProj::Location() const
{
    // The default branch covers LocArbitrary and also -1, the id returned when no button is
    // checked.
    switch (m_kinds->checkedId()) {
    case LocLastOpened: return m_lastOpened;
    case LocUserData: return NativeFolder(TEnv::GetUserDataPath());
    default: return m_folder->currentText().trimmed();
    }
}

void TFormSaveProj::LocationChanged()
{
    // A name the user typed stays; a proposed one follows the location.
    if (!m_name->isModified()) m_name->setText(QString::fromStdString(ProposeProjName(Location().toStdString())));
}

void TFormSaveProj::BrowseC()
{
    const QString dir = QFileDialog::getExistingDirectory(this, tr("Location for project"), m_folder->currentText());
    // An empty result means the folder dialog was cancelled, and the previous folder and kind stay
    // as they were.
    if (dir.isEmpty()) return;
    m_folder->setCurrentText(dir);
    // setChecked emits no idClicked, so LocationChanged must be called explicitly. The
    // setCurrentText above may already have called it while a different kind was still checked.
    m_kinds->button(LocArbitrary)->setChecked(true);
    LocationChanged();
}

void TFormSaveProj::SaveC()
{
    const std::string projFile = ConfirmNewProj(Location().toStdString(), m_name->text().toStdString());
    // An empty path means ConfirmNewProj refused the location or name, and the dialog stays open
    // for another try.
    if (projFile.empty()) return;
    m_projFile = QString::fromStdString(projFile);
    // The kind is remembered only on a successful save, so cancelling never changes the default
    // for the next dialog.
    TEnv::Settings().Values().m_file.m_projLoc = m_kinds->checkedId();
    accept();
}
