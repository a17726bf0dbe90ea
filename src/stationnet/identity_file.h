// The network identities of the log's records, kept in a file beside the
// log ("<log>.net") so that the log's own 26 fields stay what they are. Each
// line names a record by the fingerprint of its log line, so a sorted or
// reloaded log finds its identities again. Lines are appended as records come;
// a later line of an identity replaces an earlier one.
//   R;<keeper>;<seq>;<version>;<fingerprint>   a record of the log
//   T;<keeper>;<seq>;<version>                 a deleted record (tombstone)
//   S;<serial>                                 the highest serial this master issued
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"
#include "stationnet/net_message.h"

namespace stationnet {

std::uint64_t Fingerprint(std::string_view line);

struct IdentityEntry {
    NetIdentity Id;
    bool Deleted = false;
    std::uint64_t Print = 0;  // of the record's line; 0 for a tombstone
};

struct IdentityFileData {
    std::map<std::pair<std::string, std::uint64_t>, IdentityEntry> Entries;
    std::uint64_t HighestIssued = 0;
};

std::string IdentityFileName(const std::string& logFile);
// Lines it cannot read are skipped: they name nothing this position can use.
IdentityFileData ParseIdentityFile(std::string_view text);
std::string IdentityLine(const IdentityEntry& e);
std::string FormatIdentityFile(const IdentityFileData& data);

}  // namespace stationnet
