/*
 * Runs an MQTT connection on libmosquitto's thread and hands its events to the main thread. The
 * library's callbacks only copy what they get into a locked queue through Post, which signals an
 * eventfd; the main loop then calls Drain, which empties the queue and runs the handlers. The
 * queue is the state both threads touch, guarded by mutex_, while connected_ and the handlers
 * belong to the main thread. Start tears down an earlier client before it builds a new one.
 */
#include "stationnet/mqtt_client.h"

#include <mosquitto.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>

#include "platform/atomic_file.h"
#include "ui/application.h"

namespace stationnet {

namespace {

void InitLibrary() {
    // The library is set up once per process, however many clients are made.
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

}  // namespace

MqttClient::MqttClient(ui::Application& app) : app_(app) {
    InitLibrary();
    // Non-blocking, so a read in Drain with nothing signalled returns at once instead of holding
    // the main loop.
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ >= 0) watch_ = app_.WatchFd(wakeFd_, ui::kIoIn, [this](unsigned) { Drain(); });
}

MqttClient::~MqttClient() {
    // The order matters: Stop ends the library's thread so that nothing posts any more, then the
    // watch goes, and only then is the descriptor it watches closed.
    Stop();
    watch_.reset();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool MqttClient::Start(const BrokerOptions& o) {
    Stop();
    lastError_.clear();
    if (wakeFd_ < 0) {
        lastError_ = "no wake-up descriptor";
        return false;
    }
    if (o.Port <= 0 || o.Port > 65535) {
        lastError_ = "port " + std::to_string(o.Port) + " is not a port";
        return false;
    }
    if (o.Tls && !platform::FileExists(o.CaFile)) {
        lastError_ = "the CA file \"" + o.CaFile + "\" is missing";
        return false;
    }
    // A null id lets the library make one up, which it allows only with a clean session (true).
    // The last argument comes back to the callbacks as self.
    mosq_ = mosquitto_new(o.ClientId.empty() ? nullptr : o.ClientId.c_str(), true, this);
    if (!mosq_) {
        lastError_ = "the client could not be made";
        return false;
    }
    mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(mosq_, ConnectCb);
    mosquitto_disconnect_callback_set(mosq_, DisconnectCb);
    mosquitto_message_callback_set(mosq_, MessageCb);
    // The wait between attempts grows in even steps from 1 to 4 seconds.
    mosquitto_reconnect_delay_set(mosq_, 1, 4, false);
    // Messages waiting for the broker while it is away are bounded by the
    // retained copies a rejoin republishes, not by this queue.
    mosquitto_max_inflight_messages_set(mosq_, 200);
    // Each later step runs only while rc is still a success, so the first failure is the one
    // LastError() reports.
    int rc = MOSQ_ERR_SUCCESS;
    if (!o.User.empty())
        rc = mosquitto_username_pw_set(mosq_, o.User.c_str(),
                                       o.Password.empty() ? nullptr : o.Password.c_str());
    if (rc == MOSQ_ERR_SUCCESS && o.Tls) {
        rc = mosquitto_tls_set(mosq_, o.CaFile.c_str(), nullptr, nullptr, nullptr, nullptr);
        if (rc == MOSQ_ERR_SUCCESS)
            rc = mosquitto_tls_opts_set(mosq_, 1 /* verify the peer */, nullptr, nullptr);
        // Keeps the check of the broker's host name against its certificate switched on.
        if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_tls_insecure_set(mosq_, false);
    }
    // The Will travels in the connect packet, so it has to be set before connecting. It goes out
    // with QoS 1 and retained, so later subscribers see it too.
    if (rc == MOSQ_ERR_SUCCESS && !o.WillTopic.empty())
        rc = mosquitto_will_set(mosq_, o.WillTopic.c_str(), static_cast<int>(o.WillPayload.size()),
                                o.WillPayload.data(), 1, true);
    // The connection is made by the library's thread: a broker that does not
    // answer never holds up the caller.
    if (rc == MOSQ_ERR_SUCCESS)
        rc = mosquitto_connect_async(mosq_, o.Host.c_str(), o.Port, o.KeepAliveSeconds);
    // Start therefore returns true for a broker that is out of reach; OnConnected tells when the
    // connection stands.
    if (rc == MOSQ_ERR_ERRNO || rc == MOSQ_ERR_EAI) rc = MOSQ_ERR_SUCCESS;  // retried by the loop
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_loop_start(mosq_);
    if (rc != MOSQ_ERR_SUCCESS) {
        lastError_ = mosquitto_strerror(rc);
        mosquitto_destroy(mosq_);
        mosq_ = nullptr;
        return false;
    }
    threadRunning_ = true;
    return true;
}

void MqttClient::Stop() {
    if (!mosq_) return;
    // The disconnect must come first: loop_stop without force waits for the thread, which ends
    // only after a requested disconnect. Destroying the client is possible once the thread is
    // gone.
    mosquitto_disconnect(mosq_);
    if (threadRunning_) mosquitto_loop_stop(mosq_, false);
    threadRunning_ = false;
    mosquitto_destroy(mosq_);
    mosq_ = nullptr;
    // Set here by hand because the pending events, a Disconnected among them, are dropped below; a
    // plain Stop does not call OnDisconnected.
    connected_ = false;
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
}

bool MqttClient::Publish(const std::string& topic, const std::string& payload, int qos,
                         bool retain) {
    if (!mosq_) return false;
    return mosquitto_publish(mosq_, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                             payload.data(), qos, retain) == MOSQ_ERR_SUCCESS;
}

// With a clean session the broker forgets subscriptions when the connection ends, so they have to
// be made again after each OnConnected.
bool MqttClient::Subscribe(const std::string& pattern, int qos) {
    if (!mosq_) return false;
    return mosquitto_subscribe(mosq_, nullptr, pattern.c_str(), qos) == MOSQ_ERR_SUCCESS;
}

void MqttClient::ConnectCb(mosquitto*, void* self, int rc) {
    static_cast<MqttClient*>(self)->Post(
        {rc == 0 ? Event::Connected : Event::Refused, rc, {}, {}, false});
}

void MqttClient::DisconnectCb(mosquitto*, void* self, int rc) {
    static_cast<MqttClient*>(self)->Post({Event::Disconnected, rc, {}, {}, false});
}

void MqttClient::MessageCb(mosquitto*, void* self, const mosquitto_message* msg) {
    // The library frees the message after the callback, so topic and payload are copied.
    Event e{Event::Message, 0, msg->topic ? msg->topic : "", {}, msg->retain};
    if (msg->payloadlen > 0)
        e.Payload.assign(static_cast<const char*>(msg->payload), msg->payloadlen);
    static_cast<MqttClient*>(self)->Post(std::move(e));
}

void MqttClient::Post(Event e) {
    bool wake;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the first event of an empty queue needs a signal, since Drain takes everything
        // queued behind it.
        wake = events_.empty();
        events_.push_back(std::move(e));
    }
    if (wake) {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }
}

void MqttClient::Drain() {
    std::uint64_t count;
    // Resets the counter before the queue is taken. The other way round, an event posted between
    // the two steps would lose its signal and lie unseen.
    [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
    std::deque<Event> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Taking the whole queue lets the handlers run without the lock, which Stop needs when a
        // handler calls it.
        batch.swap(events_);
    }
    for (Event& e : batch) {
        switch (e.What) {
            case Event::Connected:
                connected_ = true;
                if (OnConnected) OnConnected();
                break;
            case Event::Refused:
                connected_ = false;
                if (OnDisconnected) OnDisconnected(mosquitto_connack_string(e.Code));
                break;
            case Event::Disconnected:
                // No connection stood, for instance after a refusal, so there is no loss to
                // report.
                if (!connected_) break;
                connected_ = false;
                if (OnDisconnected)
                    OnDisconnected(e.Code == 0 ? "disconnected" : "connection lost");
                break;
            case Event::Message:
                if (OnMessage) OnMessage(e.Topic, e.Payload, e.Retained);
                break;
        }
        // The rest of the batch is dropped and OnBatchEnd is not called.
        if (!mosq_) return;  // a handler stopped the client
    }
    if (OnBatchEnd) OnBatchEnd();
}

}  // namespace stationnet
