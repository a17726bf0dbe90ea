#include "callbook/callbook.h"

#include <vector>

namespace callbook {

EntryTexts FillsFor(const EntryTexts& now, const Station& s) {
    EntryTexts out = now;
    if (out.Name.empty()) out.Name = s.Name;
    if (out.Qth.empty()) out.Qth = s.Qth;
    if (out.Locator.empty()) out.Locator = s.Locator;
    return out;
}

Callbook::Callbook(platform::JobRunner& jobs) : jobs_(jobs) {}

void Callbook::Configure(const CallbookSettings& s) {
    const bool same = s.Which == settings_.Which && s.User == settings_.User &&
                      s.Password == settings_.Password && s.Url == settings_.Url;
    settings_ = s;
    if (same) return;
    job_.Cancel();
    key_.clear();
    cache_.clear();
    refused_ = false;
}

void Callbook::Lookup(const std::string& call) {
    job_.Cancel();
    if (!Enabled() || call.empty()) return;
    if (auto it = cache_.find(call); it != cache_.end()) {
        if (it->second) {
            if (OnFound) OnFound(call, *it->second);
        } else if (OnQuiet) {
            OnQuiet("Not found: " + call);
        }
        return;
    }
    CallbookSettings s = settings_;
    if (s.Url.empty()) s.Url = DefaultUrl(s.Which);
    if (!platform::KeepsSecretSafe(s.Url)) {
        refused_ = true;
        if (OnRefused)
            OnRefused("The call-book address " + platform::UrlForDisplay(s.Url) +
                      " is not an HTTPS address: the password would travel in clear text. "
                      "Look-ups stop until the settings change.");
        return;
    }
    job_ = jobs_.Run<Result>(
        [s, key = key_, call, options = Options](const platform::CancelToken& token) {
            return Run(s, key, call, options, token);
        },
        [this, call](Result r) {
            requests_ += r.Requests;
            key_ = r.Key;
            switch (r.What) {
                case Answer::Kind::Found:
                    cache_[call] = r.Found;
                    if (OnFound) OnFound(call, r.Found);
                    break;
                case Answer::Kind::NotFound:
                    cache_[call] = std::nullopt;
                    if (OnQuiet) OnQuiet("Not found: " + call);
                    break;
                case Answer::Kind::BadLogin:
                    refused_ = true;
                    key_.clear();
                    if (OnRefused)
                        OnRefused(std::string(ServiceName(settings_.Which)) + " refused the login" +
                                  (r.Message.empty() ? std::string() : ": " + r.Message) +
                                  ". Look-ups stop until the settings change.");
                    break;
                default:
                    if (OnQuiet) OnQuiet("Look-up of " + call + " failed: " + r.Message);
                    break;
            }
        });
}

Callbook::Result Callbook::Run(const CallbookSettings& s, std::string key, const std::string& call,
                               platform::HttpOptions options, const platform::CancelToken& token) {
    Result out;
    platform::HttpClient http(options);
    http.SetCancel([&token] { return token.Cancelled(); });
    const auto ask = [&](const std::string& url, Answer& a) -> bool {
        ++out.Requests;
        const platform::HttpResponse r = http.Get(url);
        if (!r.Completed) {
            out.What = Answer::Kind::Failed;
            out.Message = r.Error;
            return false;
        }
        if (r.Status != 200) {
            out.What = Answer::Kind::Failed;
            out.Message = "HTTP status " + std::to_string(r.Status);
            return false;
        }
        a = ParseAnswer(s.Which, r.Body);
        if (!a.Key.empty()) key = a.Key;
        return true;
    };
    const auto login = [&]() -> bool {
        key.clear();
        Answer a;
        if (!ask(LoginUrl(s.Which, s.Url, s.User, s.Password), a)) return false;
        if (a.What == Answer::Kind::Session && !key.empty()) return true;
        out.What = a.What == Answer::Kind::BadLogin ? Answer::Kind::BadLogin : Answer::Kind::Failed;
        out.Message = a.Message.empty() ? "no session key in the login's answer" : a.Message;
        return false;
    };

    std::vector<std::string> calls{call};
    if (const std::string base = BaseCall(call); !base.empty() && base != call)
        calls.push_back(base);
    bool relogged = false;
    if (key.empty() && !login()) {
        out.Key = key;
        return out;
    }
    for (std::size_t i = 0; i < calls.size() && !token.Cancelled();) {
        Answer a;
        if (!ask(LookupUrl(s.Which, s.Url, key, calls[i]), a)) break;
        if (a.What == Answer::Kind::Expired && !relogged) {
            relogged = true;
            if (!login()) break;
            continue;  // the same call again
        }
        if (a.What == Answer::Kind::Found) {
            out.What = a.What;
            out.Found = a.Found;
            out.Message.clear();
            break;
        }
        if (a.What == Answer::Kind::NotFound) {
            out.What = Answer::Kind::NotFound;
            ++i;
            continue;
        }
        out.What = a.What == Answer::Kind::BadLogin ? Answer::Kind::BadLogin : Answer::Kind::Failed;
        out.Message = a.Message.empty() ? "an answer of no known shape" : a.Message;
        if (a.What == Answer::Kind::Expired) key.clear();
        break;
    }
    out.Key = key;
    return out;
}

}  // namespace callbook
