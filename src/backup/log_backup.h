// Backing up the log when the program closes: a copy to a local path, or an
// upload to an FTP server given as "ftp://user:password@host/path".
#pragma once

#include <string>

#include "platform/result.h"

namespace logbook {

class Logbook;

struct FtpTarget {
    std::string User;      // empty: no login
    std::string Password;  // never shown
    std::string Host;      // may carry ":port"; port 21 otherwise
    std::string Path;      // the remote file, relative to the login folder

    // The target as it may be shown: without its password.
    std::string Display() const;
};

struct BackupTarget {
    enum class Kind { Local, Ftp, Invalid };
    Kind What = Kind::Invalid;
    std::string LocalPath;
    FtpTarget Ftp;
};

// A target whose first 6 characters are "ftp://" in any case is an FTP
// target: user up to the first ':', password up to the next '@', host up to
// the next '/', the rest the remote path. A missing separator, or a host
// with characters no host name has, makes it invalid. Anything else is a
// local path.
BackupTarget ParseBackupTarget(const std::string& target);

using UploadResult = platform::Result;

struct UploadTimeouts {
    long ConnectSeconds = 15;
    long ResponseSeconds = 20;  // each reply of the server
    long LowSpeedSeconds = 30;  // slower than 1 byte/s this long ends it
    long TotalSeconds = 300;
};

// Stores localFile on the server as target.Path in one upload.
UploadResult FtpUpload(const FtpTarget& target, const std::string& localFile,
                       const UploadTimeouts& timeouts = {});

// At shutdown: when backupLog is on and the log changed, shows "Backing up
// log data..." and copies or uploads the log to the target; "Invalid path"
// and "Backup failed" are warnings, and the program goes on closing.
void BackupLog(Logbook& log, bool backupLog, const std::string& target,
               const UploadTimeouts& timeouts = {});

}  // namespace logbook
