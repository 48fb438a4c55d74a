#include "jobs/ProjLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds kRetryStep{20};

// A link planted in place of the lock file is not followed. In a folder we
// may not write to, an existing lock file still serves for reading.
int OpenLockFile(const std::string& sFileProj)
{
    const std::string file = TProjLock::LockFileOf(sFileProj);
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0 || (errno != EACCES && errno != EROFS)) return fd;
    return ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
}

bool TryFlock(int fd, TProjLock::EMode mode)
{
    const int operation = (mode == TProjLock::EMode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    int rc;
    do rc = ::flock(fd, operation);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

} // namespace

std::string TProjLock::LockFileOf(const std::string& sFileProj) { return sFileProj + ".lock"; }

std::optional<TProjLock> TProjLock::Take(const std::string& sFileProj, std::chrono::milliseconds timeout,
                                         EMode mode)
{
    const int fd = OpenLockFile(sFileProj);
    if (fd < 0) return std::nullopt;
    // Polling keeps the time-out simple; writers hold the lock for milliseconds.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!TryFlock(fd, mode)) {
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return std::nullopt;
        }
        std::this_thread::sleep_for(kRetryStep);
    }
    return TProjLock(fd, sFileProj);
}

std::optional<TProjLock> TProjLock::TryTake(const std::string& sFileProj, EMode mode)
{
    return Take(sFileProj, std::chrono::milliseconds::zero(), mode);
}

TProjLock::TProjLock(TProjLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_sFileProj(std::move(other.m_sFileProj))
{
}

TProjLock& TProjLock::operator=(TProjLock&& other) noexcept
{
    if (this != &other) {
        Release();
        m_fd = std::exchange(other.m_fd, -1);
        m_sFileProj = std::move(other.m_sFileProj);
    }
    return *this;
}

TProjLock::~TProjLock() { Release(); }

// Closing the descriptor drops the flock with it.
void TProjLock::Release()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}
