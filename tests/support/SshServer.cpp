#include "support/SshServer.h"
#include "jobs/ProcessRunner.h"
#include "jobs/ShellQuote.h"

#include <pwd.h>
#include <unistd.h>

namespace {

std::string Script() { return std::string(ZELVANE_SOURCE_DIR) + "/tests/support/test_sshd.sh"; }

} // namespace

TSshServer::TSshServer(std::string folder) : m_folder(std::move(folder)) {}

TSshServer::~TSshServer() { Stop(); }

bool TSshServer::Start()
{
    std::vector<std::string> argv{"bash", Script(), "start", m_folder};
    if (m_port) argv.push_back(std::to_string(m_port));
    RProcessOutput out;
    int exitCode = -1;
    RunProcessCapture(argv, 20000, out, exitCode);
    if (exitCode != 0) {
        m_error = out.out + out.err;
        return false;
    }
    m_port = std::atoi(out.out.c_str());
    return m_port > 0;
}

void TSshServer::Stop()
{
    RProcessOutput out;
    int exitCode = -1;
    RunProcessCapture({"bash", Script(), "stop", m_folder}, 20000, out, exitCode);
}

void TSshServer::Rekey()
{
    RProcessOutput out;
    int exitCode = -1;
    RunProcessCapture({"bash", Script(), "rekey", m_folder}, 20000, out, exitCode);
}

std::string TSshServer::User() const
{
    const passwd* pw = getpwuid(getuid());
    return pw ? pw->pw_name : "root";
}

TRemoteProfile TSshServer::LoopbackProfile() const
{
    TRemoteProfile p;
    p.sName = "loopback";
    p.sHostname = "127.0.0.1";
    p.sSSHPort = std::to_string(m_port);
    p.sLoginID = User();
    p.sKey = ClientKey();
    p.sQueue = "Run";
    return p;
}
