// The propagation fetch: the update timer's tick, the request through the job
// runner, and the fields kept for the run.
#pragma once

#include <functional>
#include <string>

#include "platform/http_client.h"
#include "platform/job_runner.h"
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
    Propagation(platform::JobRunner& jobs, ui::Timer& updateTimer);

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

    platform::HttpOptions Options{.ConnectTimeoutMs = 5000,
                                  .TotalTimeoutMs = 15000,
                                  .MaxBodyBytes = kReplyCap,
                                  .CutLongBody = true};

private:
    platform::JobRunner& jobs_;
    ui::Timer& timer_;
    PropFields fields_;
    // The fetch under way; a newer one replaces it.
    platform::Job fetch_;
};

}  // namespace prop
