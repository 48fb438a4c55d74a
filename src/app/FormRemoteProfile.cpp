/*
 * Edits a list of server profiles held as a copy in the dialog. The form has one line edit per
 * entry of kFields, looked up by object name, and a queue box; m_shown is the index of the profile
 * the controls display. TakeEdits writes the controls into that profile and must run before the
 * controls change to another one, which ShowProfile, AddProfile and accept do first. On OK every
 * profile is checked, passwords are handed to the store and the list is written to m_file.
 */
#include "app/FormRemoteProfile.h"
#include "app/PasswordKeyring.h"
#include "jobs/RemoteProfileFile.h"
#include "model/Message.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The text fields, by object name, and the profile member each edits.
struct RProfileField {
    // Object name of the line edit, which Field searches for.
    const char* name;
    const char* label;
    // Pointer to the member, used both to fill the edit and to write it back.
    std::string TRemoteProfile::*member;
};
constexpr RProfileField kFields[] = {
    {"name", "Profile name", &TRemoteProfile::sName},
    {"host", "Hostname", &TRemoteProfile::sHostname},
    {"port", "SSH port", &TRemoteProfile::sSSHPort},
    {"login", "Login ID", &TRemoteProfile::sLoginID},
    {"password", "Password", &TRemoteProfile::sPasswd},
    {"key", "Private key file", &TRemoteProfile::sKey},
    {"solver", "Solver", &TRemoteProfile::sSolver},
    {"option", "Queue options", &TRemoteProfile::sOption},
    {"submitpath", "Submit path", &TRemoteProfile::sSubmitPath},
    {"remotedirproj", "Remote folder for projects", &TRemoteProfile::sRemoteDirProj},
    {"remotedir", "Remote folder", &TRemoteProfile::sRemoteDir},
    {"timeout", "Time-out [s]", &TRemoteProfile::sTimeout},
};

} // namespace

TFormRemoteProfile::TFormRemoteProfile(std::vector<TRemoteProfile> profiles, std::string file, IPasswordStore& store,
                                       QWidget* parent)
    : QDialog(parent), m_profiles(std::move(profiles)), m_file(std::move(file)), m_store(store),
      m_list(new QListWidget(this)), m_queue(new QComboBox(this)), m_passwordNote(new QLabel(this))
{
    setWindowTitle(tr("Edit Profile"));
    // Stored passwords are loaded into the copies so the password field shows them.
    for (TRemoteProfile& p : m_profiles) LoadProfilePassword(p, m_store);
    auto* form = new QFormLayout;
    for (const RProfileField& f : kFields) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(f.name);
        if (f.member == &TRemoteProfile::sPasswd) edit->setEchoMode(QLineEdit::Password);
        if (f.member == &TRemoteProfile::sHostname) edit->setPlaceholderText("xxx.xxx.xxx.xxx");
        form->addRow(tr(f.label), edit);
        // Puts the note on its own row right below the password field.
        if (f.member == &TRemoteProfile::sPasswd) form->addRow(QString(), m_passwordNote);
    }
    for (const char* queue : {"Run", "PBS", "SLURM", "SGE", "LSF", "NQS", "NQSII", "JM(Windows)"}) m_queue->addItem(queue);
    form->addRow(tr("Queue"), m_queue);
    m_passwordNote->setWordWrap(true);
    // The note depends on whether the store reports a desktop keyring.
    m_passwordNote->setText(m_store.Available()
                                ? tr("The password is kept in the desktop keyring. A key file is safer still.")
                                : tr("No desktop keyring was found: the password is stored scrambled in the profile "
                                     "file, which is not encryption. Prefer a key file."));

    auto* add = new QPushButton(tr("Add"), this);
    auto* remove = new QPushButton(tr("Delete"), this);
    auto* left = new QVBoxLayout;
    left->addWidget(m_list);
    left->addWidget(add);
    left->addWidget(remove);
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(form, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* top = new QVBoxLayout(this);
    top->addLayout(body);
    top->addWidget(buttons);

    // The list is filled before currentRowChanged is connected, so ShowProfile first runs on
    // setCurrentRow(0) below, with m_shown still -1 so there are no edits to take.
    for (const TRemoteProfile& p : m_profiles) m_list->addItem(QString::fromStdString(p.sName));
    connect(m_list, &QListWidget::currentRowChanged, this, &TFormRemoteProfile::ShowProfile);
    connect(add, &QPushButton::clicked, this, &TFormRemoteProfile::AddProfile);
    connect(remove, &QPushButton::clicked, this, &TFormRemoteProfile::DeleteProfile);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormRemoteProfile::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFormRemoteProfile::reject);
    if (!m_profiles.empty()) m_list->setCurrentRow(0);
}

// Returns null when no child has this object name; the constructor gives every name in kFields an
// edit.
QLineEdit* TFormRemoteProfile::Field(const char* name) const { return findChild<QLineEdit*>(name); }

void TFormRemoteProfile::TakeEdits()
{
    // Nothing is taken when m_shown is -1, as at start or right after a delete.
    if (m_shown < 0 || m_shown >= static_cast<int>(m_profiles.size())) return;
    TRemoteProfile& p = m_profiles[static_cast<size_t>(m_shown)];
    for (const RProfileField& f : kFields) p.*f.member = Field(f.name)->text().toStdString();
    p.sQueue = m_queue->currentText().toStdString();
    // Refreshes the list entry so a renamed profile shows its new name.
    m_list->item(m_shown)->setText(QString::fromStdString(p.sName));
}

void TFormRemoteProfile::ShowProfile(int row)
{
    TakeEdits();
    m_shown = row;
    // A negative row keeps the controls' text as it is.
    if (row < 0) return;
    const TRemoteProfile& p = m_profiles[static_cast<size_t>(row)];
    for (const RProfileField& f : kFields) Field(f.name)->setText(QString::fromStdString(p.*f.member));
    // A queue name not in the box leaves the selection unchanged, as the box is not editable.
    m_queue->setCurrentText(QString::fromStdString(p.sQueue));
}

void TFormRemoteProfile::AddProfile()
{
    TakeEdits();
    // No free name means no profile is added.
    const std::optional<std::string> name = GetServerProfileNameNoOverlap(m_profiles, "Untitled");
    if (!name) return;
    TRemoteProfile p;
    p.sName = *name;
    m_profiles.push_back(p);
    m_list->addItem(QString::fromStdString(p.sName));
    // Selecting the new row shows it through ShowProfile.
    m_list->setCurrentRow(m_list->count() - 1);
}

void TFormRemoteProfile::DeleteProfile()
{
    const int row = m_list->currentRow();
    if (row < 0) return;
    // Clearing m_shown before the erase keeps TakeEdits from writing the deleted profile's fields
    // into the profile that moves into its index, both when takeItem changes the current row and
    // in the call below.
    m_shown = -1;
    m_profiles.erase(m_profiles.begin() + row);
    delete m_list->takeItem(row);
    ShowProfile(m_list->currentRow());
}

void TFormRemoteProfile::accept()
{
    TakeEdits();
    for (size_t i = 0; i < m_profiles.size(); ++i) {
        const TRemoteProfile& p = m_profiles[i];
        std::string problem = p.IsValid();
        for (size_t j = 0; j < i && problem.empty(); ++j)
            if (m_profiles[j].sName == p.sName) problem = "ERROR: Two profiles are named " + p.sName + ".";
        if (!problem.empty()) {
            // Shows the failing profile so it can be corrected; warnings of profiles checked
            // before it have already been shown.
            m_list->setCurrentRow(static_cast<int>(i));
            ShowMessage(p.sName + ": " + problem, EMsgType::Error);
            return;
        }
        for (const std::string& warning : p.GetWarnings()) ShowMessage(p.sName + ": " + warning, EMsgType::Warning);
    }
    // Passwords are handed to the store before saving; a failed save keeps the dialog open.
    for (TRemoteProfile& p : m_profiles) StoreProfilePassword(p, m_store);
    if (!SaveProfiles(m_profiles, m_file)) return;
    QDialog::accept();
}
