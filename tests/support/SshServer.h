#pragma once
#include "jobs/RemoteProfile.h"

#include <string>

// A private sshd on 127.0.0.1 for one test, as the current user, started by
// tests/support/test_sshd.sh in its own folder and stopped by its PID.
class TSshServer {
public:
    explicit TSshServer(std::string folder);
    ~TSshServer();
    TSshServer(const TSshServer&) = delete;
    TSshServer& operator=(const TSshServer&) = delete;

    // On a free port the first time, then on the same one; false with Error() set.
    bool Start();
    void Stop();
    // A new host key, used from the next Start.
    void Rekey();

    int Port() const { return m_port; }
    const std::string& Error() const { return m_error; }
    std::string User() const;
    std::string ClientKey() const { return m_folder + "/client_ed25519"; }
    // known_hosts naming this server with its current key.
    std::string KnownHosts() const { return m_folder + "/known_hosts"; }
    std::string HostPublicKey() const { return m_folder + "/host_ed25519.pub"; }
    // A "Run" profile named "loopback" that logs in here as User() with the client key.
    TRemoteProfile LoopbackProfile() const;

private:
    std::string m_folder;
    int m_port = 0;
    std::string m_error;
};
