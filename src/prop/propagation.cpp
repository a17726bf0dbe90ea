#include "prop/propagation.h"

#include "ui/application.h"

namespace prop {

bool CanFetch(const PropRequest& r) {
    return !r.Call.empty() && !r.Rig.empty() && r.Call != kUnsetCall;
}

Propagation::Propagation(platform::JobRunner& jobs, ui::Timer& updateTimer)
    : jobs_(jobs), timer_(updateTimer) {
    timer_.OnTimer = [this] { Update_TimerTimer(); };
}

void Propagation::Update_TimerTimer() {
    if (PutOff && PutOff()) return;
    const PropRequest req = Request ? Request() : PropRequest{};
    if (!CanFetch(req) || req.Host.empty()) return;
    timer_.SetInterval(kFetchIntervalMs);

    struct Got {
        bool Completed = false;
        int Count = 0;
        PropFields Fields;
    };
    const std::string url = PropRequestUrl(req.Host, req.Call, req.Rig, TARVO_VERSION);
    // A newer fetch replaces one still under way (its reply is not taken).
    fetch_ = jobs_.Run<Got>(
        [url, options = Options](const platform::CancelToken& cancel) {
            platform::HttpClient http(options);
            // A cancelled job does not wait out the request's time-outs.
            http.SetCancel([&cancel] { return cancel.Cancelled(); });
            const platform::HttpResponse r = http.Get(url);
            Got got;
            // No reply: nothing changes and nothing is shown.
            got.Completed = r.Completed;
            if (r.Completed) got.Count = SplitReply(r.Body, got.Fields);
            return got;
        },
        // The fields are written on the main thread only, so the window
        // never shows half a reply.
        [this](Got got) {
            if (!got.Completed) return;
            for (int i = 0; i < got.Count; ++i)
                fields_[static_cast<size_t>(i)] = got.Fields[static_cast<size_t>(i)];
            if (OnDone) OnDone();
        });
}

}  // namespace prop
