// A client of an MQTT broker over libmosquitto. The library's own thread
// connects, reconnects, reads and writes; what it receives is queued and
// handed to the handlers on the main thread, woken through the readiness
// watch, so the main loop never waits on the network.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "ui/fd_watch.h"

struct mosquitto;
struct mosquitto_message;

namespace ui {
class Application;
}

namespace stationnet {

struct BrokerOptions {
    std::string Host = "127.0.0.1";
    int Port = 1883;
    std::string User;
    std::string Password;  // handed to the library only; never traced
    bool Tls = false;
    std::string CaFile;  // the broker's certificate is verified against it
    std::string ClientId;
    int KeepAliveSeconds = 5;
    // Published by the broker for this client when it vanishes without a goodbye.
    std::string WillTopic, WillPayload;
};

class MqttClient {
public:
    explicit MqttClient(ui::Application& app);
    ~MqttClient();
    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;

    // Starts connecting in the background; false with LastError() when the
    // options cannot even be used (a missing CA file, a bad port).
    bool Start(const BrokerOptions& options);
    // Says goodbye (the Will is not published) and stops the library's thread.
    void Stop();
    bool Connected() const { return connected_; }
    const std::string& LastError() const { return lastError_; }

    // Queued for sending; false when the library refuses it (not started, too long).
    bool Publish(const std::string& topic, const std::string& payload, int qos, bool retain);
    bool Subscribe(const std::string& pattern, int qos);

    std::function<void()> OnConnected;
    std::function<void(const std::string& why)> OnDisconnected;
    std::function<void(const std::string& topic, const std::string& payload, bool retained)>
        OnMessage;
    // After the messages of one wake-up: what they changed can be written at once.
    std::function<void()> OnBatchEnd;

private:
    struct Event {
        enum Kind { Connected, Refused, Disconnected, Message } What;
        int Code = 0;
        std::string Topic, Payload;
        bool Retained = false;
    };
    static void ConnectCb(mosquitto*, void* self, int rc);
    static void DisconnectCb(mosquitto*, void* self, int rc);
    static void MessageCb(mosquitto*, void* self, const mosquitto_message* msg);
    void Post(Event e);  // from the library's thread
    void Drain();        // on the main thread

    ui::Application& app_;
    mosquitto* mosq_ = nullptr;
    bool threadRunning_ = false;
    bool connected_ = false;
    std::string lastError_;
    int wakeFd_ = -1;
    std::unique_ptr<ui::FdWatch> watch_;
    std::mutex mutex_;
    std::deque<Event> events_;
};

}  // namespace stationnet
