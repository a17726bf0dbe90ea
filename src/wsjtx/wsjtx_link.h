// The link with WSJT-X: listens on its "UDP Server" port (or joins the
// multicast group it sends to), knows each running WSJT-X by the id of its
// messages, logs the contacts it logs, and answers its decodes with the
// worked-before marks of the log. It runs on the main loop: the socket is
// read when the readiness watch says a datagram waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/settings.h"
#include "logbook/alerts.h"
#include "logbook/geometry.h"
#include "logbook/log_record.h"
#include "logbook/logbook.h"
#include "platform/udp_socket.h"
#include "ui/event.h"
#include "ui/fd_watch.h"
#include "ui/form.h"
#include "ui/status_line.h"
#include "wsjtx/contact.h"
#include "wsjtx/marks.h"
#include "wsjtx/message.h"

namespace wsjtx {

// A WSJT-X not heard from for this long has gone.
inline constexpr unsigned kInstanceTimeoutMs = 30000;
// Datagrams read in one turn of the loop; the rest wait for the next turn.
inline constexpr int kDatagramsPerTurn = 64;
// Calls marked in one WSJT-X at most; more are answered once the band changes.
inline constexpr std::size_t kMaxMarkedCalls = 2000;

struct LinkSettings {
    std::string Address = "127.0.0.1";
    int Port = 2237;
    MarkColors Colors;
};

// One running WSJT-X.
struct Instance {
    std::string Id;  // "WSJT-X", or "WSJT-X - NAME" for a named configuration
    std::string Version, Revision;
    std::uint32_t Schema = 2;    // the newest both sides speak
    platform::UdpEndpoint From;  // where its datagrams come from, and answers go
    std::uint64_t LastHeard = 0;
    bool HasStatus = false;
    Status Last;
    // The calls answered with a mark, and the band and mode of those marks.
    std::map<std::string, Mark> Marked;
    std::string MarkBand, MarkMode;
};

// "14.074 FT8": the dial frequency in MHz and the mode of its last Status.
std::string DialText(const Instance& i);

// What the link read and what it ignored, for the trace.
struct LinkCounts {
    std::uint64_t Datagrams = 0;
    std::uint64_t Ignored = 0;  // not messages of the protocol
    std::uint64_t Logged = 0;
    std::uint64_t Replays = 0;  // contacts the log already held
    std::uint64_t Marks = 0;    // HighlightCallsign sent
};

class Link {
public:
    // The timer that ends silent instances belongs to owner (the main window).
    Link(ui::Form& owner, const logbook::Logbook& log, const config::Settings& settings,
         const logbook::LatLon& ownPosition, ui::StatusLine& status);
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // Listens as the settings say; false with LastError() when the port
    // cannot be had.
    bool Start(const LinkSettings& s);
    // Clears the marks it set, forgets the instances and closes the port.
    void Stop();
    bool Running() const { return socket_.IsOpen(); }
    int Port() const { return socket_.Port(); }
    const std::string& Address() const { return settings_now_.Address; }
    const std::string& LastError() const { return lastError_; }
    const std::vector<Instance>& Instances() const { return instances_; }
    const LinkCounts& Counts() const { return counts_; }

    // Reads what waits on the socket (the readiness watch calls it).
    void Receive();
    // Handles one datagram as if it had come from `from`.
    void Handle(const std::string& datagram, const platform::UdpEndpoint& from);
    // Ends the instances not heard from for kInstanceTimeoutMs (the timer calls it).
    void Expire();

    // The contact save of the program: the record into the log the way the
    // entry saves one; false when it was not written.
    std::function<bool(const logbook::TLogItems& record, std::int64_t startUnix)> SaveRecord;
    // The contest settings of the worked-before check.
    std::function<logbook::CheckSettings()> CheckSettingsNow;

    // An instance came, went, or told a new dial frequency or mode.
    ui::Event<> OnInstancesChanged;
    // An instance's DX call or grid changed (both may be empty).
    ui::Event<const Instance&> OnDxCall;
    // A contact from WSJT-X was logged (the record as written).
    ui::Event<const logbook::TLogItems&> OnLogged;
    // A line for the trace.
    ui::Event<const std::string&> OnTrace;

private:
    void HandleMessage(const std::string& datagram, const platform::UdpEndpoint& from);
    Instance& InstanceOf(const Message& m, const platform::UdpEndpoint& from);
    void Forget(std::size_t i, const std::string& why);
    void TakeStatus(Instance& inst, const Status& s);
    void TakeDecode(Instance& inst, const Decode& d);
    void TakeContact(const std::optional<Contact>& c, const char* from);
    // Sends the mark of a call when it differs from the one WSJT-X shows.
    void MarkCall(Instance& inst, const std::string& call);
    void ClearMarks(Instance& inst);
    void Send(const Instance& inst, MessageType type, Body fields);
    void Trace(const std::string& line);
    std::string MyCallOf(const Instance& inst) const;

    ui::Form& owner_;
    const logbook::Logbook& log_;
    const config::Settings& settings_;
    const logbook::LatLon& own_;
    ui::StatusLine& status_;
    ui::Timer timer_;
    platform::UdpSocket socket_;
    std::unique_ptr<ui::FdWatch> watch_;
    LinkSettings settings_now_;
    std::vector<Instance> instances_;
    LinkCounts counts_;
    std::string lastError_;
    // A datagram handler that shows a dialog runs the loop again: datagrams
    // then wait in the socket until it returns.
    bool handling_ = false;
};

}  // namespace wsjtx
