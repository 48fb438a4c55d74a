// One transfer through Zelvane's SSH client, for bench/compare_scp.sh:
//   bench_scp_copy put|get|mget HOST PORT USER KEY KNOWN_HOSTS SOURCE TARGET
// put sends a file, get receives one, mget receives every file of a remote folder.
#include "jobs/RemoteSession.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 9) {
        std::fprintf(stderr, "usage: %s put|get|mget HOST PORT USER KEY KNOWN_HOSTS SOURCE TARGET\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    TRemoteProfile profile;
    profile.sName = "bench";
    profile.sHostname = argv[2];
    profile.sSSHPort = argv[3];
    profile.sLoginID = argv[4];
    profile.sKey = argv[5];
    profile.sQueue = "Run";
    TRemoteSession session(profile, argv[6]);
    bool ok = false;
    if (mode == "put") ok = session.SCP_Send(argv[7], argv[8]);
    else if (mode == "get") ok = session.SCP_Recv(argv[7], argv[8]);
    else if (mode == "mget") ok = session.SCP_MGet(argv[7], argv[8], {"*"});
    if (!ok) std::fprintf(stderr, "%s\n", session.GetLastError().c_str());
    return ok ? 0 : 1;
}
