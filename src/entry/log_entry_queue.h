// The log-entry interface: other programs on this computer hand contacts to
// the entry through a System V message queue. Messages of type 88 hold
// KEY:value fields, each ended by the byte 1.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "entry/contact_entry.h"
#include "entry/entry_view.h"
#include "ui/application.h"
#include "ui/status_line.h"

namespace logbook {

inline constexpr key_t kLogEntryQueueKey = 1238;
inline constexpr long kLogEntryMessageType = 88;
inline constexpr std::size_t kLogEntryMaxText = 1024;

// A System V queue readable and writable by its owner only.
class MessageQueue {
public:
    MessageQueue() = default;
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Opens the queue of the key, creating it with mode 0600 when absent. A
    // queue that others may use is narrowed to 0600 when it is ours; one
    // owned or created by another user is refused. False on failure, with
    // Error() telling why.
    bool Open(key_t key);
    bool IsOpen() const { return id_ >= 0; }
    const std::string& Error() const { return error_; }

    struct Message {
        long Type = 0;
        std::string Text;  // at most kLogEntryMaxText bytes, cut when longer
    };
    // One message of any type, without waiting; nothing when the queue is
    // empty or cannot be read.
    std::optional<Message> Receive();

private:
    int id_ = -1;
    std::string error_;
};

// Sends a message (for the programs that talk to us, and for tests).
bool SendToQueue(key_t key, long type, std::string_view text);
// Removes the queue of the key, if there is one.
bool RemoveQueue(key_t key);
// The key of the command line's --queue-key=KEY: decimal or 0x hexadecimal,
// 1 to 2147483647 (0 would make a private queue no other program reaches).
std::optional<key_t> ParseQueueKey(std::string_view text);

// The fields of one message, as the entry takes them.
struct LogEntryFields {
    std::optional<std::string> Date;  // yyyy-mm-dd
    std::optional<int> StartMinutes;  // TIME
    std::optional<int> EndMinutes;    // TEND, or TIME
    std::optional<std::string> Call, Mhz, Mode, Tx, Rx, Name, Qth, Locator, Notes;

    bool operator==(const LogEntryFields&) const = default;
};

// Reads a message text: up to its first NUL, fields ended by the byte 1,
// each KEY:value; unknown keys, fields without ':' and malformed dates and
// times are left out.
LogEntryFields ParseLogEntryMessage(std::string_view text);

// Serves the queue from the main timer.
class LogEntryQueue {
public:
    // ipcIcon: the status-bar picture shown while the queue is open.
    LogEntryQueue(ui::Application& ui, ui::StatusLine& status, ContactEntry& entry, EntryView view,
                  ui::Image& ipcIcon)
        : ui_(ui), status_(status), entry_(entry), view_(view), ipc_icon_(ipcIcon) {}

    // Opens the queue and shows the status-bar icon when it works, else
    // why not on the status line.
    bool Open(key_t key);
    bool IsOpen() const { return queue_.IsOpen(); }
    // Takes one message, unless one is being handled.
    void Poll();
    // What one message does to the entry.
    void Apply(const LogEntryFields& fields);

private:
    ui::Application& ui_;
    ui::StatusLine& status_;
    ContactEntry& entry_;
    EntryView view_;
    ui::Image& ipc_icon_;
    MessageQueue queue_;
    bool busy_ = false;
};

}  // namespace logbook
