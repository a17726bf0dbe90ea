// Writing a file so that a crash or a full disk never leaves it half-written:
// the text goes to a temporary file in the same folder, is flushed to disk and
// renamed over the old file.
#pragma once

#include <ctime>
#include <string>
#include <sys/types.h>

#include "platform/result.h"

namespace platform {

using WriteResult = Result;

// mode is used when the file is created; an existing file keeps its mode
// unless forceMode is set. After the rename the folder is flushed too, so
// that the new name survives a power loss.
WriteResult WriteFileAtomically(const std::string& path, const std::string& content,
                                mode_t mode = 0644, bool forceMode = false);

// Removes what a rewrite of path killed before its rename left behind: the
// temporary files path + "." + six letters or digits that are regular files
// of this user, last written before `before`. Returns how many went.
int RemoveStaleTemporaries(const std::string& path, std::time_t before);

// Reads a whole file; false when it cannot be opened or read.
bool ReadFile(const std::string& path, std::string& content);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

}  // namespace platform
