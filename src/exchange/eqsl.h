// Sending one contact to the eQSL service: the request (a small ADIF
// document in the query of a GET), the reply rules, the decision after a
// save, and the uploads that run off the main thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "logbook/log_file.h"
#include "platform/http_client.h"
#include "ui/application.h"

namespace exchange {

// The service's address when the operator has set none.
inline constexpr const char* kDefaultEqslUrl = "https://www.eqsl.cc";
// Replies are short texts; anything past this is not read.
inline constexpr std::size_t kEqslReplyCap = 64 * 1024;

inline constexpr const char* kEqslTransmissionError = "Data transmission error";
inline constexpr const char* kEqslUnexpected = "Unexpected event";
inline constexpr const char* kEqslCaption = "eQSL error";

// What is sent of one contact.
struct EqslContact {
    std::string Call;
    std::string Date;  // yyyymmdd (UTC)
    std::string Time;  // hhnnss (UTC)
    std::string FreqHz;
    std::string Mode;
    std::string RstSent;
};

struct EqslAccount {
    std::string User, Password;
    std::string ServiceUrl = kDefaultEqslUrl;  // scheme and host, no path
};

// A blank becomes "+"; letters, digits and !$'()*-.@_ stay; every other byte
// becomes "%XX" with upper-case hexadecimal digits.
std::string URLEncode(std::string_view text);
// The request document, one line.
std::string EqslDocument(const EqslAccount& account, const EqslContact& contact);
// The whole request address (it holds the password: never show it as it is).
std::string EqslRequestUrl(const EqslAccount& account, const EqslContact& contact);
// The service's answer in a reply body: the first non-empty line after the
// "<BODY>" lines without its "<BR>"s, or the whole body when no such line is left.
std::string EqslAnswer(const std::string& body);

// Whether a request to the service address may carry a password: an HTTPS
// address, or plain HTTP to this computer (127.0.0.0/8, ::1, localhost).
bool EqslAddressKeepsPasswordSafe(std::string_view serviceUrl);
// The message of a refused address.
std::string EqslClearTextMessage(const std::string& serviceUrl);

struct EqslOutcome {
    bool Sent = false;
    std::string Message;  // the message box text when !Sent
};

// Sends the contact and reads the reply; safe on any thread (nothing shown).
// A password is never sent in clear text: an address that would carry it
// so is refused before anything goes out.
EqslOutcome SendEQSL(platform::HttpClient& http, const EqslAccount& account,
                     const EqslContact& contact);

// The choice of the Auto_eQSL setting.
enum class AutoEqsl { No = 0, Yes = 1, Ask = 2, Smart = 3 };

// Whether a contact just saved is sent. ask puts the question and gives the
// answer; the "Smart" choice asks only when the log already has this call
// eQSL-sent on the same band and mode.
bool ShouldSendEQSL(int choice, bool contestMode, const std::string& call,
                    const std::string& freqMHz, const std::string& mode,
                    const logbook::LogList& log,
                    const std::function<bool(const std::string& question)>& ask);

// The question of the "Ask" choice.
std::string EqslQuestion(const std::string& call);

using logbook::LastRecordOfCall;

// Uploads on threads of their own, one a contact. What they report runs on
// the main thread; an upload never waits for the main thread, so closing the
// program waits at most for the requests' time-outs.
class EqslUploader {
public:
    explicit EqslUploader(ui::Application& ui);
    ~EqslUploader();

    // Starts an upload; on success OnSent(contact) runs on the main thread,
    // on failure the message box of the outcome.
    void Start(const EqslAccount& account, const EqslContact& contact);
    // Sends off the main thread and reports the outcome on it, for the record
    // editor's button (it shows its own texts).
    void Send(const EqslAccount& account, const EqslContact& contact,
              std::function<void(const EqslOutcome&)> done);
    // Uploads still under way.
    int Running() const { return running_; }

    std::function<void(const EqslContact&)> OnSent;

    // Time-outs of each request.
    platform::HttpOptions Options{5000, 20000, kEqslReplyCap, false, true};

private:
    void Launch(const EqslAccount& account, const EqslContact& contact,
                std::function<void(const EqslOutcome&)> done);
    void Reap();

    ui::Application& ui_;
    std::shared_ptr<std::atomic<bool>> alive_;
    std::atomic<int> running_{0};
    struct Job {
        std::thread Thread;
        std::shared_ptr<std::atomic<bool>> Finished;
    };
    std::mutex mutex_;
    std::vector<Job> jobs_;
};

}  // namespace exchange
