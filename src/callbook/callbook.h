// The call-book look-up: one session with the chosen service, kept for the
// run, its answers cached by call. A look-up runs off the main thread; its
// answer reaches the caller only while no newer look-up was asked for.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "callbook/callbook_answer.h"
#include "platform/http_client.h"
#include "platform/job_runner.h"

namespace callbook {

struct CallbookSettings {
    Service Which = Service::None;
    std::string User, Password;
    std::string Url;  // empty: the service's own
};

// The entry's three fields the answer may fill, as they stand now.
struct EntryTexts {
    std::string Name, Qth, Locator;
};
// What to put where: only into empty fields.
EntryTexts FillsFor(const EntryTexts& now, const Station& s);

class Callbook {
public:
    explicit Callbook(platform::JobRunner& jobs);

    // Takes the settings; a change of them forgets the session, the cache
    // and a refused login.
    void Configure(const CallbookSettings& s);
    bool Enabled() const { return settings_.Which != Service::None && !refused_; }
    bool Refused() const { return refused_; }

    // Looks call up; found(station) or quiet(text) runs on the main thread
    // unless a newer Lookup came first. A cached call answers at once.
    void Lookup(const std::string& call);
    // Forgets the look-up under way (the entry was cleared).
    void Drop() { job_.Cancel(); }

    // The answers: a station for the call asked (the station's own call may
    // be the base call); a quiet line for the status bar ("Not found: CALL",
    // a failure); the login refused, said once until the settings change.
    std::function<void(const std::string& call, const Station& s)> OnFound;
    std::function<void(const std::string& text)> OnQuiet;
    std::function<void(const std::string& text)> OnRefused;

    // Requests made so far (logins included), for the status line's detail.
    int Requests() const { return requests_; }

    platform::HttpOptions Options{4000, 8000, 256 * 1024, false, false};

private:
    struct Result {
        std::string Key;  // the session key after the job
        int Requests = 0;
        Answer::Kind What = Answer::Kind::Failed;
        Station Found;
        std::string Message;
    };
    static Result Run(const CallbookSettings& s, std::string key, const std::string& call,
                      platform::HttpOptions options, const platform::CancelToken& token);

    platform::JobRunner& jobs_;
    CallbookSettings settings_;
    std::string key_;
    bool refused_ = false;
    int requests_ = 0;
    std::map<std::string, std::optional<Station>> cache_;  // nullopt: not found
    platform::Job job_;
};

}  // namespace callbook
