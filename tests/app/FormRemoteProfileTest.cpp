/*
 * Exercises the remote-profile dialog with an in-memory password store that can claim to be
 * unavailable. One test adds unnamed profiles and checks that incomplete or duplicate-named
 * entries keep the dialog open with a message and no file, then saves and parses the profile file.
 * The other checks that, when a store is available, the password goes into the store, keyed by
 * login, host and port, and is read back when the dialog opens again.
 */
#include "app/FormRemoteProfile.h"
#include "app/PasswordKeyring.h"
#include "jobs/RemoteProfileFile.h"
#include "support/RecordingInteraction.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

namespace {

// A keyring in memory, or none at all.
class TFakeStore : public IPasswordStore {
public:
    explicit TFakeStore(bool available) : m_available(available) {}
    // Reports the flag given at construction; entries are kept in memory either way.
    bool Available() override { return m_available; }
    std::optional<std::string> Read(const std::string& key) override
    {
        const auto it = entries.find(key);
        if (it == entries.end()) return std::nullopt;
        return it->second;
    }
    // Write always stores the password but returns false when unavailable, so a missing keyring
    // reports a failed write.
    bool Write(const std::string& key, const std::string& password) override
    {
        entries[key] = password;
        return m_available;
    }
    std::map<std::string, std::string> entries;

private:
    bool m_available;
};

// Returns the whole file as one string; a file that cannot be opened gives empty text.
std::string Read(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll().toStdString();
}

void Fill(TFormRemoteProfile& form, const char* host, const char* login, const char* password)
{
    form.Field("host")->setText(host);
    form.Field("login")->setText(login);
    form.Field("password")->setText(password);
}

} // namespace

class FormRemoteProfileTest : public QObject {
    Q_OBJECT
private slots:
    void addedProfilesGetFreeNamesAndBadOnesKeepTheDialogOpen()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("zelvan_profile.ini");
        TFakeStore store(false);
        ScopedRecording user;
        TFormRemoteProfile form({}, file.toStdString(), store);
        // The second added profile gets a free name, "Untitled (1)", instead of a duplicate
        // "Untitled".
        form.AddProfile();
        form.AddProfile();
        QCOMPARE(form.List()->count(), 2);
        QCOMPARE(form.List()->item(1)->text(), QString("Untitled (1)"));
        form.List()->setCurrentRow(0);
        // Row 0 with an empty password is incomplete, so accept shows the edit-profile hint and
        // writes no file.
        Fill(form, "cluster.example.org", "uxxx0000", "");
        form.accept();
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QVERIFY(!QFile::exists(file));
        QCOMPARE(user.messages.back().text,
                 std::string("Untitled: Enter proper host name, user name and password at [Profile]-[Edit Profile]."));

        Fill(form, "cluster.example.org", "alice", "s3cret-pw");
        form.QueueBox()->setCurrentText("SLURM");
        form.List()->setCurrentRow(1);
        // Renaming row 1 to "Untitled" repeats row 0's name, which accept refuses.
        form.Field("name")->setText("Untitled");
        Fill(form, "other.example.org", "bob", "");
        form.accept();
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(user.messages.back().text, std::string("Untitled: ERROR: Two profiles are named Untitled."));

        form.Field("name")->setText("Other");
        form.accept();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // No keyring: the dialog says the password is only scrambled, and the file never holds it plain.
        QVERIFY(form.PasswordNote()->text().contains("not encryption"));
        const std::string text = Read(file);
        // Without a keyring the password goes into the file, but never as the typed text;
        // ParseProfiles turns it back into "s3cret-pw", as read[0] shows.
        QVERIFY(text.find("s3cret-pw") == std::string::npos);
        const std::vector<TRemoteProfile> read = ParseProfiles(text);
        QCOMPARE(int(read.size()), 2);
        QCOMPARE(read[0].sPasswd, std::string("s3cret-pw"));
        QCOMPARE(read[0].sQueue, std::string("SLURM"));
        QCOMPARE(read[1].sName, std::string("Other"));
    }

    void withAKeyringThePasswordLeavesTheFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("zelvan_profile.ini");
        TFakeStore store(true);
        ScopedRecording user;
        {
            TFormRemoteProfile form({}, file.toStdString(), store);
            form.AddProfile();
            Fill(form, "cluster.example.org", "alice", "s3cret-pw");
            form.accept();
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        // The store key joins login, host and port as login@host:port, with port 22 here.
        QCOMPARE(store.entries.at("alice@cluster.example.org:22"), std::string("s3cret-pw"));
        const std::string text = Read(file);
        QVERIFY(text.find("s3cret-pw") == std::string::npos);
        std::vector<TRemoteProfile> read = ParseProfiles(text);
        // The file only marks that the password is in the keyring and leaves sPasswd empty.
        QVERIFY(read[0].bPasswdInKeyring);
        QVERIFY(read[0].sPasswd.empty());
        // Opened again, the dialog shows the keyring's password.
        TFormRemoteProfile again(read, file.toStdString(), store);
        QCOMPARE(again.Field("password")->text(), QString("s3cret-pw"));
        // The reopened field shows the password fetched from the store, masked.
        QCOMPARE(again.Field("password")->echoMode(), QLineEdit::Password);
    }
};

QTEST_MAIN(FormRemoteProfileTest)
#include "FormRemoteProfileTest.moc"
