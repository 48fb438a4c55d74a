#pragma once
#include "jobs/RemoteProfile.h"

#include <optional>
#include <string>

// Where the passwords of server profiles are kept instead of the profile file.
class IPasswordStore {
public:
    virtual ~IPasswordStore() = default;
    virtual bool Available() = 0;
    virtual std::optional<std::string> Read(const std::string& key) = 0;
    virtual bool Write(const std::string& key, const std::string& password) = 0;
};

// The desktop keyring through QtKeychain (Secret Service, KWallet). Each call
// waits for the keyring's answer.
class TKeyringPasswordStore : public IPasswordStore {
public:
    bool Available() override;
    std::optional<std::string> Read(const std::string& key) override;
    bool Write(const std::string& key, const std::string& password) override;

private:
    std::optional<bool> m_available;
};

// The keyring entry of a profile: login, host and port.
std::string ProfileKeyringKey(const TRemoteProfile& profile);
// Fills in the password of a profile whose password the keyring holds; false
// when the keyring cannot give it.
bool LoadProfilePassword(TRemoteProfile& profile, IPasswordStore& store);
// Moves a typed password into the keyring when there is one: the profile is
// then marked, and the file will hold no password. Without a keyring it stays
// for the file's scrambled form.
void StoreProfilePassword(TRemoteProfile& profile, IPasswordStore& store);
