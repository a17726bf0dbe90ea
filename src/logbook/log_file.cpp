/*
 * Turns the bytes of a log file into a list of lines and back, and changes the file either by a
 * whole rewrite or by an append in place that is cut back when it fails. Reading splits at line
 * ends only, so separators and odd bytes inside a record survive a load and a save. Sorting writes
 * the old order to the backup first and the sorted list second, and hands the new order to the
 * caller only when both writes worked. Errors go back as values, so the caller decides what the
 * user sees.
 */
#include "logbook/log_file.h"
#include "platform/text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "logbook/log_record.h"

namespace logbook {

namespace {

// err is a parameter because a close() between the failed call and this message may overwrite
// errno.
std::string Failure(const std::string& what, const std::string& path, int err) {
    return what + " " + path + ": " + std::strerror(err);
}

platform::WriteResult Failed(std::string error) {
    platform::WriteResult r;
    r.error = std::move(error);
    return r;
}

bool IsBlankLine(std::string_view line) {
    return platform::TrimView(line, platform::Blank::Control).empty();
}

// Field k of a line without splitting the others.
std::string_view FieldOf(std::string_view line, std::size_t k) {
    // Steps over k separators and takes the text up to the next one or the end: "a;b;c" gives "c"
    // for k = 2 and an empty view for k = 3. The view points into line, which must outlive it.
    std::size_t pos = 0;
    for (std::size_t i = 0; i < k; ++i) {
        const std::size_t semi = line.find(';', pos);
        if (semi == std::string_view::npos) return {};
        pos = semi + 1;
    }
    const std::size_t end = line.find(';', pos);
    return line.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
}

// Only the bytes a to z change, so the sort order does not depend on the locale and UTF-8 bytes
// pass as they are.
void AppendUpper(std::string& out, std::string_view s) {
    for (const char c : s) out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
}

}  // namespace

LogList SplitFileLines(std::string_view text) {
    LogList lines;
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::size_t start = 0;
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (c != '\n' && c != '\r') {
            ++i;
            continue;
        }
        lines.emplace_back(text.substr(start, i - start));
        // CR LF is one line end: in "A\r\nB" the CR at 1 moves i to 3, where B starts. With a step
        // of 1 the LF would add an empty line, and the first empty line ends the loaded records.
        i += (c == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    // After a final line end start equals n and nothing is added; a last line without an end is
    // still kept.
    if (start < n) lines.emplace_back(text.substr(start));
    return lines;
}

std::size_t LoadedRecordCount(const LogList& lines) {
    std::size_t i = 0;
    while (i < lines.size() && !IsBlankLine(lines[i])) ++i;
    return i;
}

LogReadResult ReadLogFile(const std::string& path) {
    LogReadResult r;
    std::string text;
    if (!platform::ReadFile(path, text)) {
        r.status = LogReadStatus::ReadError;
        r.error = Failure("reading", path, errno);
        return r;
    }
    r.lines = SplitFileLines(text);
    // A file of 0 bytes is Empty, while one that holds a single LF gives one empty line and is Ok.
    r.status = r.lines.empty() ? LogReadStatus::Empty : LogReadStatus::Ok;
    return r;
}

std::string LogFileText(const LogList& lines) {
    std::size_t size = lines.size();
    for (const auto& l : lines) size += l.size();
    std::string text;
    text.reserve(size);
    for (const auto& l : lines) text.append(l).push_back('\n');
    return text;
}

platform::WriteResult WriteLogFile(const std::string& path, const LogList& lines) {
    return platform::WriteFileAtomically(path, LogFileText(lines));
}

platform::WriteResult AppendLogLine(const std::string& path, std::string_view line) {
    // O_APPEND sends each write to the current end of the file; reading is needed too, for the
    // look at the last byte below.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return Failed(Failure("opening", path, errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return Failed(Failure("reading the size of", path, err));
    }
    // Taken before anything is written: it locates the last byte and is the length that a failed
    // append goes back to.
    const off_t oldSize = st.st_size;

    std::string buf;
    buf.reserve(line.size() + 2);
    if (oldSize > 0) {
        char last = 0;
        if (::pread(fd, &last, 1, oldSize - 1) != 1) {
            const int err = errno;
            ::close(fd);
            return Failed(Failure("reading", path, err));
        }
        // Without this LF the new record would run on into an unfinished last line. A CR at the
        // end already closes the line.
        if (last != '\n' && last != '\r') buf.push_back('\n');
    }
    buf.append(line).push_back('\n');

    ssize_t n;
    // EINTR with a result of -1 means that no byte was written, so trying again cannot double the
    // line.
    do {
        n = ::write(fd, buf.data(), buf.size());
    } while (n < 0 && errno == EINTR);
    int err = n < 0 ? errno : 0;
    if (n >= 0 && n < static_cast<ssize_t>(buf.size())) {
        // A short write does not say why (a full disk, the file size limit):
        // writing the rest either completes the line or does.
        ssize_t more;
        do {
            more = ::write(fd, buf.data() + n, buf.size() - static_cast<size_t>(n));
        } while (more < 0 && errno == EINTR);
        if (more > 0) n += more;
        // A second write that is short again sets no errno, so a full disk is reported. If it
        // completed the line, ok below is true and this value is not used.
        err = more < 0 ? errno : ENOSPC;
    }
    bool ok = n == static_cast<ssize_t>(buf.size());
    // The line counts as added only after fsync; a failure here is cut back like a short write,
    // although every byte was handed over.
    if (ok && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        // Take back whatever part of the line reached the file.
        if (::ftruncate(fd, oldSize) != 0) { /* the error below is what matters */
        }
        ::close(fd);
        return Failed(Failure("appending to", path, err));
    }
    if (::close(fd) != 0) return Failed(Failure("closing", path, errno));
    platform::WriteResult r;
    r.ok = true;
    return r;
}

std::string BackupFileName(const std::string& logFileName) {
    const std::size_t slash = logFileName.rfind('/');
    const std::size_t dot = logFileName.rfind('.');
    // A dot counts only behind the last slash: "/a.b/log" and "/a.b/log.txt" both give
    // "/a.b/log.bak".
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExt ? logFileName.substr(0, dot) : logFileName) + ".bak";
}

int LastRecordOfCall(const LogList& log, const std::string& call) {
    // The test comes before the decrement, so index 0 is still visited and the unsigned index ends
    // the loop without being used after it wraps. The call is compared exactly, upper and lower
    // case included.
    for (size_t i = log.size(); i-- > 0;)
        if (SplitLogLine(log[i])[field::Call] == call) return static_cast<int>(i);
    return -1;
}

bool MarkEqslSent(LogList& log, const std::string& call, const std::string& date) {
    const int i = LastRecordOfCall(log, call);
    if (i < 0) return false;
    // The whole record is split and joined again, so the line also takes the form that
    // JoinLogItems gives it. Only the list changes here; writing the file is up to the caller.
    TLogItems r = SplitLogLine(log[static_cast<size_t>(i)]);
    r[field::EqslSent] = date;
    log[static_cast<size_t>(i)] = JoinLogItems(r);
    return true;
}

LogList SortLogLines(const LogList& lines) {
    // Sort keys: the stamp, a TAB and the line, in upper case.
    std::vector<std::string> keys(lines.size());
    // Line numbers are sorted instead of the lines, so keys and lines stay in place and key i
    // belongs to line i. Blank lines get no key and are kept apart in their old order.
    std::vector<std::size_t> order;
    std::vector<std::size_t> blank;
    order.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (IsBlankLine(lines[i])) {
            blank.push_back(i);
            continue;
        }
        const std::string_view stamp = FieldOf(lines[i], field::QsoDateTime);
        std::string& key = keys[i];
        key.reserve(stamp.size() + 1 + lines[i].size());
        AppendUpper(key, stamp);
        // The TAB ends the stamp and sorts below the digits: "202401011230" meets "20240101123045"
        // as TAB against "4" and comes first.
        key.push_back('\t');
        AppendUpper(key, lines[i]);
        order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    LogList sorted;
    sorted.reserve(lines.size());
    for (const std::size_t i : order) sorted.push_back(lines[i]);
    for (const std::size_t i : blank) sorted.push_back(lines[i]);
    return sorted;
}

platform::WriteResult SortLog(const std::string& logFileName, LogList& logList) {
    // A failed backup stops here, before the log file itself is touched.
    if (auto r = WriteLogFile(BackupFileName(logFileName), logList); !r.ok) return r;
    LogList sorted = SortLogLines(logList);
    auto r = WriteLogFile(logFileName, sorted);
    if (r.ok) logList = std::move(sorted);
    return r;
}

}  // namespace logbook
