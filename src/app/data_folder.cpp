#include "app/data_folder.h"

#include "config/settings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include "platform/atomic_file.h"

namespace app {

namespace {

bool IsUtf8Name(const std::string& charset) {
    std::string c;
    for (char ch : charset)
        if (ch != '-' && ch != '_') c += static_cast<char>(g_ascii_tolower(ch));
    return c == "utf8";
}

std::string Convert(const std::string& text, const char* to, const char* from) {
    gsize written = 0;
    GError* err = nullptr;
    gchar* out =
        g_convert(text.data(), static_cast<gssize>(text.size()), to, from, nullptr, &written, &err);
    if (!out) {
        if (err) g_error_free(err);
        return text;
    }
    std::string r(out, written);
    g_free(out);
    return r;
}

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string HomeFromPasswd() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buf(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
    struct passwd pw {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
        found->pw_dir)
        return found->pw_dir;
    return {};
}

}  // namespace

StartEnvironment StartEnvironment::FromProcess() {
    StartEnvironment env;
    const char* home = std::getenv("HOME");
    env.Home = home && *home ? home : HomeFromPasswd();
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    if (n > 0) env.ExePath.assign(buf, static_cast<size_t>(n));
    const gchar** charsets = nullptr;
    g_get_filename_charsets(&charsets);
    if (charsets && charsets[0]) env.FileNameCharset = charsets[0];
    return env;
}

std::string FileNameToUtf8(const std::string& name, const std::string& charset) {
    if (IsUtf8Name(charset)) return name;
    return Convert(name, "UTF-8", charset.c_str());
}

std::string Utf8ToFileName(const std::string& utf8, const std::string& charset) {
    if (IsUtf8Name(charset)) return utf8;
    // Only text that is UTF-8 came from FileNameToUtf8's conversion.
    if (!g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr)) return utf8;
    return Convert(utf8, charset.c_str(), "UTF-8");
}

std::string ProgramFolder(const std::string& exePath, const std::string& charset) {
    size_t slash = exePath.rfind('/');
    if (slash == std::string::npos) return "./";
    return WithSlash(FileNameToUtf8(exePath.substr(0, slash), charset));
}

std::string ShippedFilesFolder(const std::string& programFolder, const std::string& charset) {
    // The country data is the one shipped file every run needs.
    if (platform::FileExists(Utf8ToFileName(programFolder + "prefix.dat", charset)))
        return programFolder;
    std::string parent = programFolder;
    while (!parent.empty() && parent.back() == '/') parent.pop_back();
    const size_t slash = parent.rfind('/');
    parent = slash == std::string::npos ? "../" : parent.substr(0, slash + 1);
    const std::string installed = parent + "share/tarvo/";
    if (platform::DirectoryExists(Utf8ToFileName(installed, charset))) return installed;
    return programFolder;
}

std::string ConfigFileName(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        if (a.empty() || a.rfind("--", 0) == 0) continue;
        return a + ".conf";
    }
    return "tarvo.conf";
}

std::string DataFolder(const std::string& programFolder, const std::string& configFileName,
                       const std::string& home, const std::string& charset) {
    const std::string portable = Utf8ToFileName(programFolder + configFileName, charset);
    if (platform::FileExists(portable)) return WithSlash(programFolder);
    std::string h = home;
    while (!h.empty() && h.back() == '/') h.pop_back();
    return WithSlash(FileNameToUtf8(h + "/tarvo", charset));
}

std::string ShortcutsFileName(const std::string& dataFolder, const std::string& configFileName) {
    size_t dot = configFileName.rfind('.');
    size_t slash = configFileName.rfind('/');
    std::string base = configFileName;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
    return dataFolder + base + ".shortcuts";
}

AppPaths DecidePaths(const StartEnvironment& env, const std::vector<std::string>& args) {
    AppPaths p;
    p.FileNameCharset = env.FileNameCharset;
    p.ProgramFolder = ProgramFolder(env.ExePath, env.FileNameCharset);
    p.ShippedFiles = ShippedFilesFolder(p.ProgramFolder, env.FileNameCharset);
    p.ConfigFileName = ConfigFileName(args);
    p.DataFolder = DataFolder(p.ProgramFolder, p.ConfigFileName, env.Home, env.FileNameCharset);
    p.ConfigFile = p.DataFolder + p.ConfigFileName;
    p.ShortcutsFileName = ShortcutsFileName(p.DataFolder, p.ConfigFileName);
    p.DefaultLogFile = config::DefaultLogFile(p.DataFolder);
    p.DefaultMacroFile = config::DefaultMacroFile(p.DataFolder);
    return p;
}

FolderResult CreateDataFolder(const AppPaths& paths) {
    FolderResult r;
    if (paths.Portable()) {
        r.ok = true;
        return r;
    }
    std::string folder = Utf8ToFileName(paths.DataFolder, paths.FileNameCharset);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (platform::DirectoryExists(folder)) {
        r.ok = true;
        return r;
    }
    if (::mkdir(folder.c_str(), 0777) != 0) {
        int err = errno;
        // Another instance may have made it in the meantime.
        if (!(err == EEXIST && platform::DirectoryExists(folder))) {
            r.error = "creating " + paths.DataFolder + ": " + std::strerror(err);
            return r;
        }
        r.ok = true;
        return r;
    }
    r.ok = true;
    r.created = true;
    return r;
}

}  // namespace app
