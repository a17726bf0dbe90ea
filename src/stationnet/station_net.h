// The station network: this position's side of a multi-operator station
// sharing one log, serial numbers, positions, chat, spots and passes
// through an MQTT broker. Every contact saved here is published once as a
// retained message its keeper (this position) answers for; the others'
// contacts are appended to the local log, so each position holds the whole
// station log and keeps logging while the network is gone. A rejoining
// position catches up from the retained messages, never from the broker's
// per-client queue, and then publishes what of its own the broker lacks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "stationnet/identity_file.h"
#include "stationnet/merge.h"
#include "stationnet/mqtt_client.h"
#include "stationnet/net_message.h"

namespace logbook {
class Logbook;
}
namespace ui {
class Application;
}

namespace stationnet {

struct NetSettings {
    std::string Broker = "127.0.0.1";
    int Port = 1883;
    std::string User, Password;
    bool Tls = false;
    std::string CaFile;
    std::string Station;
    std::string Log;
    bool Master = false;
};

enum class NetState { Stopped, Connecting, CatchingUp, Online, Offline };

// What the network did, for the trace and the tests.
struct NetCounters {
    std::uint64_t Published = 0;    // own contacts sent
    std::uint64_t Added = 0;        // others' contacts appended
    std::uint64_t Replaced = 0;     // newer versions applied
    std::uint64_t Removed = 0;      // deletions applied
    std::uint64_t Ignored = 0;      // known already, or older
    std::uint64_t Refused = 0;      // malformed or hostile messages
    std::uint64_t Republished = 0;  // own contacts the broker lacked
};

class StationNet {
public:
    StationNet(ui::Application& app, logbook::Logbook& log);
    ~StationNet();
    StationNet(const StationNet&) = delete;
    StationNet& operator=(const StationNet&) = delete;

    // Reads the identities beside the log and joins; false with LastError()
    // when the settings cannot be used (no station or log name, bad CA file).
    bool Start(const NetSettings& settings);
    // Leaves the station: the position shows off line to the others.
    void Stop();
    NetState State() const { return state_; }
    // "Net: on line, 3 positions", for the status bar.
    std::string StateText() const;
    const std::string& LastError() const { return lastError_; }
    const NetCounters& Counters() const { return counters_; }
    const std::string& Station() const { return settings_.Station; }

    // The log's records and the identity of each (empty keeper: local only,
    // logged while the network was not enabled).
    const std::vector<NetIdentity>& RecordIdentities() const { return ids_; }

    // The positions heard of, this one included.
    const std::map<std::string, PositionStatus>& Positions() const { return positions_; }
    // This position's band, mode, frequency and run state, for the others.
    void SetOwnActivity(const std::string& band, const std::string& mode, const std::string& freqHz,
                        bool running);
    // Contacts of station in the ten minutes before nowUtc (yyyymmddhhnnss stamps).
    int Rate10(const std::string& station, std::int64_t nowUtc) const;

    // Serial numbers: the one to send now, and that it was sent.
    std::string CurrentSerial() const { return serials_.Current(); }
    bool SerialFromMaster() const { return serials_.FromMaster(); }
    void SerialUsed();
    bool MasterOnline() const;

    void SendChat(const std::string& to, const std::string& text);
    void ShareSpot(const std::string& line);
    void Pass(const std::string& to, const std::string& call, const std::string& freqHz);

    // From the log (Logbook::OnRecordAdded, OnReloaded): a record saved
    // here by any path, and a list read anew.
    void RecordAdded(std::size_t index);
    void Reloaded();

    std::function<void()> OnStateChanged;  // state, positions
    std::function<void(const ChatLine&)> OnChat;
    std::function<void(const SpotShare&)> OnSpot;
    std::function<void(const PassMessage&)> OnPass;
    std::function<void(const std::string&)> OnTrace;  // never carries the password

private:
    void Connected();
    void Disconnected(const std::string& why);
    void Message(const std::string& topic, const std::string& payload);
    void ContactArrived(const ContactMessage& m);
    void CaughtUp();
    void Rebind();
    // Appends the others' contacts gathered from one wake-up with one write
    // of the log and one of the identities.
    void FlushAdds();
    void PublishContact(const IdentityEntry& e);
    void PublishStatus(bool online);
    void AskSerials();
    void SerialRequested(const SerialRequest& r);
    bool NoteIssued(std::uint64_t serial);
    void Remember(const IdentityEntry& e);
    void SetState(NetState s);
    void Trace(const std::string& text);
    PositionStatus OwnStatus(bool online) const;
    std::uint64_t HighestSerialInLog() const;

    ui::Application& app_;
    logbook::Logbook& log_;
    MqttClient client_;
    NetSettings settings_;
    std::unique_ptr<Topics> topics_;
    NetState state_ = NetState::Stopped;
    std::string lastError_;
    NetCounters counters_;

    IdentityFileData known_;        // every identity this position holds
    std::vector<NetIdentity> ids_;  // per record of the log
    std::map<std::pair<std::string, std::uint64_t>, std::size_t> indexOf_;
    // Records without identity, by fingerprint: a contact appended just before
    // a crash, before its identity was written, is found again here.
    std::multimap<std::uint64_t, std::size_t> unnamed_;
    std::string identityFile_;
    bool applying_ = false;  // the log is being changed from the network
    struct PendingAdd {
        ContactMessage Msg;
        IdentityEntry Entry;
    };
    std::vector<PendingAdd> pending_;
    std::set<std::pair<std::string, std::uint64_t>> pendingKeys_;
    // Own identities the broker confirmed holding at the latest catch-up.
    std::map<std::uint64_t, std::uint64_t> brokerHasOwn_;  // seq -> version
    std::map<std::string, PositionStatus> positions_;
    std::string band_, mode_, freq_;
    bool running_ = false;

    SerialIssuer issuer_;
    SerialReserve serials_{""};
    std::uint64_t nextRequest_ = 1;
    std::map<std::uint64_t, bool> pendingRequests_;
};

}  // namespace stationnet
