/*
 * Keeps server-profile passwords in the desktop keyring through QtKeychain, all under one service
 * name. Each profile's entry is keyed by login, host and port. RunJob makes every keychain job
 * synchronous with a local event loop. LoadProfilePassword and StoreProfilePassword move a
 * password between a profile's sPasswd and any IPasswordStore, with bPasswdInKeyring recording
 * where it lives.
 */
#include "app/PasswordKeyring.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {

constexpr const char* kService = "zelvane-server-profiles";

// Runs a keychain job to its end.
bool RunJob(QKeychain::Job& job)
{
    // The nested loop blocks the caller until the job finishes while still processing events. The
    // connection is made before start so the finish cannot be missed.
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    return job.error() == QKeychain::NoError;
}

} // namespace

bool TKeyringPasswordStore::Available()
{
    // The probe result is cached in the store object, so only the first call queries the keyring.
    if (!m_available) {
        // A read of an entry that does not exist tells a working keyring
        // (EntryNotFound) from none at all.
        QKeychain::ReadPasswordJob job(kService);
        // The job lives on the stack, so auto-deletion after finishing is turned off; the same
        // holds for Read and Write.
        job.setAutoDelete(false);
        job.setKey("zelvane-keyring-probe");
        RunJob(job);
        m_available = job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
    }
    return *m_available;
}

std::optional<std::string> TKeyringPasswordStore::Read(const std::string& key)
{
    QKeychain::ReadPasswordJob job(kService);
    job.setAutoDelete(false);
    job.setKey(QString::fromStdString(key));
    // Any error, including a missing entry, gives nothing.
    if (!RunJob(job)) return std::nullopt;
    return job.textData().toStdString();
}

bool TKeyringPasswordStore::Write(const std::string& key, const std::string& password)
{
    QKeychain::WritePasswordJob job(kService);
    job.setAutoDelete(false);
    job.setKey(QString::fromStdString(key));
    job.setTextData(QString::fromStdString(password));
    return RunJob(job);
}

std::string ProfileKeyringKey(const TRemoteProfile& profile)
{
    // Example: login "user", host "h1" and port "22" give "user@h1:22". Changing any of the three
    // points the profile at a different entry.
    return profile.sLoginID + "@" + profile.sHostname + ":" + profile.sSSHPort;
}

bool LoadProfilePassword(TRemoteProfile& profile, IPasswordStore& store)
{
    // An unflagged profile needs nothing from the keyring; its sPasswd is left as it is.
    if (!profile.bPasswdInKeyring) return true;
    const std::optional<std::string> password = store.Read(ProfileKeyringKey(profile));
    if (!password) return false;
    profile.sPasswd = *password;
    return true;
}

void StoreProfilePassword(TRemoteProfile& profile, IPasswordStore& store)
{
    // An empty password clears the flag and writes nothing.
    if (profile.sPasswd.empty()) {
        profile.bPasswdInKeyring = false;
        return;
    }
    // If the keyring is unavailable or the write fails, the flag is cleared. Either way, sPasswd
    // stays set in the profile object.
    if (store.Available() && store.Write(ProfileKeyringKey(profile), profile.sPasswd)) profile.bPasswdInKeyring = true;
    else profile.bPasswdInKeyring = false;
}
