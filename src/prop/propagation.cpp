#include "prop/propagation.h"

#include "ui/application.h"

namespace prop {

bool CanFetch(const PropRequest& r) {
    return !r.Call.empty() && !r.Rig.empty() && r.Call != kUnsetCall;
}

Propagation::Propagation(ui::Application& ui, ui::Timer& updateTimer)
    : ui_(ui), timer_(updateTimer), alive_(std::make_shared<std::atomic<bool>>(true)) {
    timer_.OnTimer = [this] { Update_TimerTimer(); };
}

Propagation::~Propagation() {
    alive_->store(false);
    std::lock_guard<std::mutex> lock(mutex_);
    for (Job& j : jobs_) j.Thread.join();
}

void Propagation::Reap() {
    std::erase_if(jobs_, [](Job& j) {
        if (!j.Finished->load()) return false;
        j.Thread.join();
        return true;
    });
}

void Propagation::Update_TimerTimer() {
    if (PutOff && PutOff()) return;
    const PropRequest req = Request ? Request() : PropRequest{};
    if (!CanFetch(req) || req.Host.empty()) return;
    timer_.SetInterval(kFetchIntervalMs);

    std::lock_guard<std::mutex> lock(mutex_);
    Reap();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    const std::string url = PropRequestUrl(req.Host, req.Call, req.Rig, TARVO_VERSION);
    std::thread t([this, alive = alive_, finished, url, options = Options] {
        platform::HttpClient http(options);
        const platform::HttpResponse r = http.Get(url);
        finished->store(true);
        // No reply: nothing changes and nothing is shown.
        if (!r.Completed || !alive->load()) return;
        PropFields got;
        const int n = SplitReply(r.Body, got);
        // The fields are written on the main thread only, so the window
        // never shows half a reply.
        ui_.QueueAsync([this, alive, got, n] {
            if (!alive->load()) return;
            for (int i = 0; i < n; ++i)
                fields_[static_cast<size_t>(i)] = got[static_cast<size_t>(i)];
            if (OnDone) OnDone();
        });
    });
    jobs_.push_back(Job{std::move(t), std::move(finished)});
}

}  // namespace prop
