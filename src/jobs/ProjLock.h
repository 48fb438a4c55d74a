#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <utility>

// The advisory lock that serialises access to a project file between this
// program and the job manager: flock on "<project file>.lock" beside it.
// Writers take it exclusively around read-modify-write; the periodic reload
// only tries, and skips its turn while a writer holds it. Another holder in
// the same process (another open of the lock file) counts as a holder too.
class TProjLock {
public:
    enum class EMode { Shared, Exclusive };

    static std::string LockFileOf(const std::string& sFileProj);

    // Waits up to timeout; nullopt when the lock stays held or the lock file
    // cannot be opened (no message: callers report).
    static std::optional<TProjLock> Take(const std::string& sFileProj, std::chrono::milliseconds timeout,
                                         EMode mode = EMode::Exclusive);
    // Never waits.
    static std::optional<TProjLock> TryTake(const std::string& sFileProj, EMode mode = EMode::Exclusive);

    TProjLock(TProjLock&& other) noexcept;
    TProjLock& operator=(TProjLock&& other) noexcept;
    TProjLock(const TProjLock&) = delete;
    TProjLock& operator=(const TProjLock&) = delete;
    ~TProjLock();

    const std::string& FileProj() const { return m_sFileProj; }

private:
    TProjLock(int fd, std::string sFileProj) : m_fd(fd), m_sFileProj(std::move(sFileProj)) {}
    void Release();

    int m_fd = -1;
    std::string m_sFileProj;
};
