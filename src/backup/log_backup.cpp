#include "backup/log_backup.h"

#include <cstdio>
#include <memory>
#include <sys/stat.h>

#include <curl/curl.h>

#include "logbook/logbook.h"
#include "ui/application.h"

namespace logbook {

namespace {

bool IsHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
}

bool IsUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// The path as URL text: every byte but the unreserved ones and '/' escaped,
// so that no character of it can change what the URL means.
std::string EscapePath(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : path) {
        if (IsUnreserved(c) || c == '/') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string WithoutSecret(std::string text, const std::string& secret) {
    if (secret.empty()) return text;
    for (std::size_t p = text.find(secret); p != std::string::npos; p = text.find(secret, p + 3))
        text.replace(p, secret.size(), "***");
    return text;
}

struct CurlCleanup {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::string FtpTarget::Display() const {
    return "ftp://" + (User.empty() ? std::string() : User + "@") + Host + "/" + Path;
}

BackupTarget ParseBackupTarget(const std::string& target) {
    BackupTarget t;
    std::string scheme = target.substr(0, 6);
    for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (scheme != "ftp://") {
        t.What = BackupTarget::Kind::Local;
        t.LocalPath = target;
        return t;
    }
    const std::string rest = target.substr(6);
    const std::size_t colon = rest.find(':');
    if (colon == std::string::npos) return t;
    const std::size_t at = rest.find('@', colon + 1);
    if (at == std::string::npos) return t;
    const std::size_t slash = rest.find('/', at + 1);
    if (slash == std::string::npos) return t;
    FtpTarget& f = t.Ftp;
    f.User = rest.substr(0, colon);
    f.Password = rest.substr(colon + 1, at - colon - 1);
    f.Host = rest.substr(at + 1, slash - at - 1);
    f.Path = rest.substr(slash + 1);
    if (f.Host.empty() || f.Path.empty()) return t;
    for (const char c : f.Host)
        if (!IsHostChar(c)) return t;
    t.What = BackupTarget::Kind::Ftp;
    return t;
}

UploadResult FtpUpload(const FtpTarget& target, const std::string& localFile,
                       const UploadTimeouts& timeouts) {
    UploadResult r;
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(localFile.c_str(), "rb"));
    if (!file) {
        r.error = "cannot open " + localFile;
        return r;
    }
    struct stat st {};
    if (::fstat(fileno(file.get()), &st) != 0) {
        r.error = "cannot read the size of " + localFile;
        return r;
    }
    std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
    if (!curl) {
        r.error = "cannot start the FTP client";
        return r;
    }
    CURL* c = curl.get();
    // Without a port in the host part, the FTP port 21.
    const std::string url = "ftp://" + target.Host + "/" + EscapePath(target.Path);
    char errbuf[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    if (!target.User.empty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, target.User.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, target.Password.c_str());
    }
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READDATA, file.get());
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(st.st_size));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, timeouts.ConnectSeconds);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeouts.ResponseSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, timeouts.LowSpeedSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, timeouts.TotalSeconds);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        const std::string why = errbuf[0] ? errbuf : curl_easy_strerror(rc);
        r.error = WithoutSecret("uploading to " + target.Display() + ": " + why, target.Password);
        return r;
    }
    r.ok = true;
    return r;
}

void BackupLog(Logbook& log, bool backupLog, const std::string& target,
               const UploadTimeouts& timeouts) {
    if (!backupLog || !log.LogChanged) return;
    ui::Application& ui = log.UI();
    log.SetStatusText("Backing up log data...");
    ui.ProcessMessages();
    const BackupTarget t = ParseBackupTarget(target);
    switch (t.What) {
        case BackupTarget::Kind::Invalid:
            ui.MessageDlg("Invalid path", ui.Title, ui::MsgType::Warning, ui::mbOK);
            return;
        case BackupTarget::Kind::Ftp:
            if (!FtpUpload(t.Ftp, log.LogFileName(), timeouts).ok)
                ui.MessageDlg("Backup failed", ui.Title, ui::MsgType::Warning, ui::mbOK);
            return;
        case BackupTarget::Kind::Local: {
            const platform::WriteResult r = WriteLogFile(t.LocalPath, log.Lines());
            if (!r.ok) ui.MessageDlg(r.error, ui.Title, ui::MsgType::Error, ui::mbOK);
            return;
        }
    }
}

}  // namespace logbook
