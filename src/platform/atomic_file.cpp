/*
 * Replaces whole files through a temporary neighbour, sweeps up temporaries left by interrupted
 * replacements, and offers plain reads and existence checks. A write runs in fixed stages: create,
 * set the mode, write, fsync, close, rename, then flush the folder. A failure before the rename
 * takes effect removes the temporary and leaves the target with its old content. The sweep
 * recognises files by the name pattern the writer uses, so the template and the suffix test must
 * change together.
 */
#include "platform/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
std::string Errno(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// The folder part of a path, as open() takes it.
std::string FolderOf(const std::string& path) {
    // "x" gives ".", "a/b" gives "a" and "/x" gives "/"; without the slash == 0 case the last
    // would give an empty name, which open() refuses.
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsTempSuffix(const char* s) {
    // What mkstemp puts in place of XXXXXX.
    int n = 0;
    for (; s[n] != '\0'; ++n) {
        const char c = s[n];
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        // A seventh valid character arrives with n == 6 and is refused here; a shorter suffix
        // falls to the test after the loop.
        if (!ok || n == 6) return false;
    }
    return n == 6;
}
}  // namespace

WriteResult WriteFileAtomically(const std::string& path, const std::string& content, mode_t mode,
                                bool forceMode) {
    WriteResult r;
    struct stat st {};
    // mkstemp creates its file with mode 0600, so the wanted mode has to be settled here and set
    // explicitly on the descriptor.
    if (!forceMode && ::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;

    // The temporary shares the target's folder because rename cannot move a file across file
    // systems.
    std::string tmpl = path + ".XXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        r.error = Errno("creating a temporary file for", path);
        return r;
    }
    ::fchmod(fd, mode);
    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The message is built before close and unlink, as either may change errno.
            r.error = Errno("writing", path);
            ::close(fd);
            ::unlink(tmpl.c_str());
            return r;
        }
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        r.error = Errno("flushing", path);
        ::close(fd);
        ::unlink(tmpl.c_str());
        return r;
    }
    if (::close(fd) != 0) {
        r.error = Errno("closing", path);
        ::unlink(tmpl.c_str());
        return r;
    }
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        r.error = Errno("replacing", path);
        ::unlink(tmpl.c_str());
        return r;
    }
    // The file is in place whatever this gives; some file systems cannot
    // flush a folder at all.
    const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    r.ok = true;
    return r;
}

int RemoveStaleTemporaries(const std::string& path, std::time_t before) {
    const std::string folder = FolderOf(path);
    const std::size_t slash = path.rfind('/');
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
    // Only the dot is left when path is empty or ends in '/': there is no file name to match, and
    // a bare "." would match unrelated hidden files.
    if (prefix.size() == 1) return 0;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return 0;
    const int dfd = ::dirfd(d);
    int removed = 0;
    while (const dirent* e = ::readdir(d)) {
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) != 0) continue;
        if (!IsTempSuffix(e->d_name + prefix.size())) continue;
        struct stat st {};
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // A file stamped exactly `before` stays; only strictly older ones go.
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_mtime >= before) continue;
        if (::unlinkat(dfd, e->d_name, 0) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}

bool ReadFile(const std::string& path, std::string& content) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string s;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        s.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    // content is assigned only after a complete read, so a failure leaves the caller's string as
    // it was.
    content = std::move(s);
    return true;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform
