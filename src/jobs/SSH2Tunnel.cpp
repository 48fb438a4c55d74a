/*
 * Carries a forwarded TCP connection through the SSH session. DirectTCPIP opens a direct-tcpip
 * channel to host:port and hands it, with the local socket, to a worker thread running PumpTunnel.
 * The worker copies bytes both ways until either side closes or StopTunnel sets m_stopTunnel and
 * joins the thread. The local socket is closed on every path out of these methods. While pumping,
 * the worker switches the shared session to non-blocking and sets it back to blocking when it
 * ends.
 */
#include "jobs/SSH2Client.h"

#include <libssh2.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Bytes read from one side and not yet written to the other.
struct RPending {
    // One 64 KiB buffer per direction; the bytes in [m_at, m_size) still wait to be written.
    std::vector<char> m_data = std::vector<char>(1 << 16);
    size_t m_at = 0, m_size = 0;
    bool Empty() const { return m_at == m_size; }
    char* Begin() { return m_data.data() + m_at; }
    size_t Left() const { return m_size - m_at; }
    // Both return true: bytes moved.
    bool Filled(size_t n)
    {
        // A fresh read always lands at the front of m_data, so this is called only when the buffer
        // is Empty.
        m_at = 0;
        m_size = n;
        return true;
    }
    bool Consumed(size_t n)
    {
        m_at += n;
        return true;
    }
};

// Upper bound on one idle wait, so a stop request is seen within about this long.
constexpr int kPollMs = 100;

} // namespace

bool TSSH2Client::DirectTCPIP(const std::string& host, int port, int localSocket)
{
    if (!Connected()) {
        // On failure the socket is closed here; on success the pump closes it when it ends.
        close(localSocket);
        return Fail("Not connected");
    }
    LIBSSH2_CHANNEL* channel = libssh2_channel_direct_tcpip_ex(m_session, host.c_str(), port, "127.0.0.1", 22);
    if (!channel) {
        close(localSocket);
        return FailWithLibraryError("ERROR: The gateway " + m_options.m_host + ":" + std::to_string(m_options.m_port) +
                                    " could not connect to " + host + ":" + std::to_string(port));
    }
    // Reset before the thread starts, so an earlier StopTunnel does not end this tunnel at once.
    m_stopTunnel = false;
    m_tunnel = std::thread(&TSSH2Client::PumpTunnel, this, channel, localSocket);
    return true;
}

void TSSH2Client::StopTunnel()
{
    // Without a running thread there is nothing to stop. join waits for the pump to leave its
    // loop, at most about one poll later.
    if (!m_tunnel.joinable()) return;
    m_stopTunnel = true;
    m_tunnel.join();
}

// Non-blocking both ways, so that a full buffer on one side never stops the
// other: the session behind the tunnel sends window adjustments while it
// writes.
void TSSH2Client::PumpTunnel(LIBSSH2_CHANNEL* channel, int localSocket)
{
    // Non-blocking mode applies to the whole session, not only to this channel.
    libssh2_session_set_blocking(m_session, 0);
    fcntl(localSocket, F_SETFL, fcntl(localSocket, F_GETFL) | O_NONBLOCK);
    RPending up, down; // local to channel, channel to local
    bool open = true;
    while (open && !m_stopTunnel) {
        bool moved = false;
        // Reads locally only once the last chunk has gone out, so unsent bytes are never
        // overwritten. A read of 0 means the local peer closed.
        if (up.Empty()) {
            const ssize_t n = read(localSocket, up.m_data.data(), up.m_data.size());
            if (n > 0) moved = up.Filled(static_cast<size_t>(n));
            else if (n == 0 || (errno != EAGAIN && errno != EINTR)) open = false;
        }
        if (open && !up.Empty()) {
            const ssize_t n = libssh2_channel_write(channel, up.Begin(), up.Left());
            if (n > 0) moved = up.Consumed(static_cast<size_t>(n));
            else if (n != LIBSSH2_ERROR_EAGAIN) open = false;
        }
        if (open && down.Empty()) {
            // A read of zero means either no data yet or the end of the stream; the eof check
            // tells them apart.
            const ssize_t n = libssh2_channel_read(channel, down.m_data.data(), down.m_data.size());
            if (n > 0) moved = down.Filled(static_cast<size_t>(n));
            else if (n == 0 ? libssh2_channel_eof(channel) != 0 : n != LIBSSH2_ERROR_EAGAIN) open = false;
        }
        // A zero-byte local write neither moves data nor ends the tunnel.
        if (open && !down.Empty()) {
            const ssize_t n = write(localSocket, down.Begin(), down.Left());
            if (n > 0) moved = down.Consumed(static_cast<size_t>(n));
            else if (n < 0 && errno != EAGAIN && errno != EINTR) open = false;
        }
        // Only an idle round waits. A keepalive is offered, then poll watches the SSH socket for
        // input, and for output when libssh2 last blocked writing. It watches the local socket for
        // input only when up has room, and for output only while down holds bytes. The poll result
        // is not checked; the next round simply tries every step again.
        if (open && !moved) {
            int next = 0;
            libssh2_keepalive_send(m_session, &next);
            const int directions = libssh2_session_block_directions(m_session);
            short sshEvents = POLLIN;
            if (directions & LIBSSH2_SESSION_BLOCK_OUTBOUND) sshEvents |= POLLOUT;
            short localEvents = 0;
            if (up.Empty()) localEvents |= POLLIN;
            if (!down.Empty()) localEvents |= POLLOUT;
            pollfd fds[2] = {{m_socket, sshEvents, 0}, {localSocket, localEvents, 0}};
            poll(fds, 2, kPollMs);
        }
    }
    // The session behind the tunnel sees the end at once rather than waiting for a time-out.
    close(localSocket);
    // Blocking mode is restored before the channel is freed, so the free can finish its exchange
    // with the server instead of stopping on EAGAIN.
    libssh2_session_set_blocking(m_session, 1);
    libssh2_channel_free(channel);
}
