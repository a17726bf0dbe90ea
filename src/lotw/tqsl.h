// The signing and upload program tqsl: its batch command line, the final
// status it writes on standard error, what that status means for the log,
// and running it as a child process with a time-out.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lotw {

// program -x -d -u -a compliant -l location file: batch, no date dialog,
// upload, skip what was uploaded before. Without -l tqsl opens a dialog
// and waits for ever, so a location is required by the caller.
std::vector<std::string> TqslArguments(const std::string& program, const std::string& location,
                                       const std::string& file);

// "HH:MM:SS Final Status: DESCRIPTION (N)", the last such line of the text.
struct TqslStatus {
    std::string Description;
    int Code = -1;
    bool operator==(const TqslStatus&) const = default;
};
std::optional<TqslStatus> ParseTqslStatus(std::string_view standardError);

// How a child process ended.
struct ProcessResult {
    bool Started = false;
    std::string StartError;  // when !Started
    bool TimedOut = false;   // ended by us after the time-out
    bool Cancelled = false;  // ended by us because the program is closing
    int ExitCode = -1;       // when it exited by itself
    int Signal = 0;          // when a signal ended it
    std::string Output;      // standard output and standard error, interleaved, capped
};

// What an upload's end means: the contacts are marked only on status 0 (all
// processed) or 9 (some processed, the rest already there or out of range).
struct UploadVerdict {
    bool Mark = false;
    std::string Message;  // for the operator when !Mark; on success a short status
};
UploadVerdict JudgeUpload(const ProcessResult& run, int timeoutSeconds);

// Runs argv[0] (looked up on PATH when it holds no '/') with argv, without
// a shell, standard input from /dev/null, standard output and error read
// into the result. The process (and its group) is ended after timeoutMs, or
// as soon as cancelled() says so (asked every 50 ms). Blocks: for a worker.
ProcessResult RunProcess(const std::vector<std::string>& argv, unsigned timeoutMs,
                         const std::function<bool()>& cancelled);

// Most output kept of a run; tqsl writes a few lines.
inline constexpr std::size_t kMaxProcessOutput = 256 * 1024;

}  // namespace lotw
