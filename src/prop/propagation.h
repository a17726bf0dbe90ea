// The propagation fetch: the update timer's tick, the request on a thread of
// its own, and the fields kept for the run.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/http_client.h"
#include "prop/prop_reply.h"
#include "ui/form.h"

namespace prop {

inline constexpr unsigned kFirstFetchMs = 5000;
inline constexpr unsigned kFetchIntervalMs = 600000;
// The call of a configuration nobody has filled in.
inline constexpr const char* kUnsetCall = "MYCALL";

// What a fetch is made of, read from the settings at each tick.
struct PropRequest {
    std::string Host;  // the service's host (and port); empty: never fetch
    std::string Call;
    std::string Rig;  // the radio model's text
};

// Whether the operator's set-up allows fetching (a call other than the
// default and a radio); the host is a separate condition.
bool CanFetch(const PropRequest& r);

class Propagation {
public:
    // updateTimer is the main window's Update_Timer.
    Propagation(ui::Application& ui, ui::Timer& updateTimer);
    ~Propagation();

    // The timer's tick: puts the fetch off, or starts one and moves the
    // timer to its ten-minute interval.
    void Update_TimerTimer();
    const PropFields& Fields() const { return fields_; }

    // Read at each tick.
    std::function<PropRequest()> Request;
    // True while the fetch must wait (transmitting in a data mode).
    std::function<bool()> PutOff;
    // A reply arrived and Fields() holds it (on the main thread).
    std::function<void()> OnDone;

    platform::HttpOptions Options{5000, 15000, kReplyCap, false, true};

private:
    struct Job {
        std::thread Thread;
        std::shared_ptr<std::atomic<bool>> Finished;
    };
    void Reap();

    ui::Application& ui_;
    ui::Timer& timer_;
    PropFields fields_;
    std::shared_ptr<std::atomic<bool>> alive_;
    std::mutex mutex_;
    std::vector<Job> jobs_;
};

}  // namespace prop
