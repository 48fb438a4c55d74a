#pragma once
#include <optional>
#include <string>

// One request to the local job manager: a file "zelvanjm_<n>.que" in its
// queue folder holding one line,
//   5 <processes> "<user>" "<script>"                 a single local job
//   5 <processes> "<user>" "<project file>" <job>     a project's job
// Inside the quotes a '"' or '\' is written with a '\' before it, so any
// path survives the trip.
struct RJMRequest {
    int m_code = 5;
    int m_nProc = 1;
    std::string m_user;
    std::string m_path; // the script, or the project file
    std::string m_job;  // empty for a single job

    bool IsProjectJob() const { return !m_job.empty(); }
    bool operator==(const RJMRequest&) const = default;
};

std::string FormatJMRequest(const RJMRequest& request);
// nullopt with error set for a line that is not a request.
std::optional<RJMRequest> ParseJMRequest(const std::string& line, std::string& error);

// A stop request line of "zelvanjm_status_1.txt": "<job> abort <project file>".
struct RJMStopRequest {
    std::string m_job;
    std::string m_projFile;
};
std::optional<RJMStopRequest> ParseJMStopLine(const std::string& line);

inline constexpr const char* kJMStatusFile = "zelvanjm_status_1.txt";
inline constexpr const char* kJMLogFile = "zelvanjm.log";

// "zelvanjm_<n>.que" / ".run" in the queue folder.
std::string JMRequestFile(const std::string& queueDir, int n, const char* ext = ".que");
// The n of such a name; nullopt for other names.
std::optional<int> JMRequestNumber(const std::string& fileName, const char* ext = ".que");

// Writes the request into the first free file (n from 1 up to maxJobs, a
// number being taken while its request waits or runs); nullopt after "ERROR:
// Number of waiting jobs has reached maximum (<max>). Increase Max # of Jobs
// on [Tools]-[Preference] menu." when none is free.
std::optional<std::string> WriteJMRequest(const std::string& queueDir, int maxJobs, const RJMRequest& request);
// Appends a stop request for a project's job.
bool WriteJMStopRequest(const std::string& queueDir, const std::string& job, const std::string& projFile);

// Queues a request with the settings' limits and starts the job manager
// with its access word, not waiting for it. False after a message.
bool ExecJM(int nProc, const std::string& path, const std::string& job = "");
// Starts the job manager (it exits at once when one already runs).
bool StartJM();
