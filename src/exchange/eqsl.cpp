/*
 * Sends one contact as a GET request and turns the reply into a sent flag or a message.
 * EqslDocument writes the ADIF text, URLEncode makes it fit a query, EqslRequestUrl joins it to
 * the service address, and SendEQSL runs the request and reads the reply through EqslAnswer.
 * ShouldSendEQSL decides from the setting and the log whether a contact goes out. EqslUploader
 * runs SendEQSL on a worker thread per contact and queues the outcome to the main thread; the
 * shared alive_ flag drops outcomes that come up once the uploader is being destroyed.
 */
#include "exchange/eqsl.h"

#include <cctype>

#include "exchange/adif_export.h"
#include "logbook/country_data.h"
#include "logbook/log_record.h"

namespace exchange {

namespace {

std::string Trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Empty lines between breaks are kept, but a break at the very end adds no empty last line:
// "a\r\n" gives just "a".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            if (start < text.size()) out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, end - start));
        // CR LF is one break.
        start =
            end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return out;
}

// "14.070" or "14,070" as Hz digits, as the log stores frequencies.
std::string MHzTextToHz(const std::string& mhz) {
    std::string whole, frac;
    bool point = false;
    for (char c : mhz) {
        if (c == '.' || c == ',') {
            // A second separator makes the text no number, and the empty result stands for no
            // frequency.
            if (point) return {};
            point = true;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            (point ? frac : whole) += c;
        } else {
            return {};
        }
    }
    // Padding or cutting the fraction to six digits multiplies by a million without rounding:
    // "14.070" gives "14" and "070000", so "14070000". Leading zeros then go, so "0.472" becomes
    // "472000", and a text of zeros or nothing becomes empty.
    frac.resize(6, '0');
    std::string hz = whole + frac.substr(0, 6);
    const size_t nz = hz.find_first_not_of('0');
    return nz == std::string::npos ? std::string() : hz.substr(nz);
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "::1") return true;
    // 127.a.b.c, four decimal parts.
    if (!host.starts_with("127.")) return false;
    int parts = 0;
    std::size_t digits = 0;
    for (const char c : host) {
        if (c == '.') {
            if (digits == 0 || digits > 3) return false;
            ++parts;
            digits = 0;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            ++digits;
        } else {
            return false;
        }
    }
    return parts == 3 && digits > 0 && digits <= 3;
}

}  // namespace

bool EqslAddressKeepsPasswordSafe(std::string_view serviceUrl) {
    // Scheme and host names ignore case, so the tests run on a lower-case copy. The views below
    // point into this string and are valid only while it lives.
    const std::string url = Lower(Trimmed(serviceUrl));
    if (url.starts_with("https://")) return true;
    if (!url.starts_with("http://")) return false;
    std::string_view authority = std::string_view(url).substr(7);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // user@host: the host is what follows the last '@'.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host;
    // An IPv6 host stands in brackets because it holds colons itself: "[::1]:8080" gives "::1".
    // Cutting at the first ':' as below would leave just "[".
    if (authority.starts_with("[")) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return false;
        host = authority.substr(1, close - 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    return IsLoopbackHost(host);
}

std::string EqslClearTextMessage(const std::string& serviceUrl) {
    return "The eQSL address " + serviceUrl +
           " is not an HTTPS address: the password would travel in clear text. Not sent.";
}

std::string URLEncode(std::string_view text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    // In the worst case each byte becomes three characters, so the string never has to grow in the
    // loop.
    out.reserve(text.size() * 3);
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == ' ') {
            out += '+';
        } else if (std::isalnum(c) ||
                   std::string_view("!$'()*-.@_").find(ch) != std::string_view::npos) {
            out += ch;
        } else {
            out += '%';
            // The high four bits give the first digit, the low four the second: '<' is 0x3C, so 3
            // and 12 give "%3C". A '+' in the text comes out as "%2B" and so stays distinct from a
            // blank.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// The account fields belong to the ADIF header and must come before <EOH>; the contact's fields
// follow, up to <EOR>. The band is derived from the frequency, which is not sent itself.
std::string EqslDocument(const EqslAccount& account, const EqslContact& contact) {
    std::string d = "Tarvo v2.0 <ADIF_VER:4>1.00";
    AddADIFField(d, "EQSL_USER", account.User);
    AddADIFField(d, "EQSL_PSWD", account.Password);
    d += "<EOH>";
    AddADIFField(d, "CALL", contact.Call);
    AddADIFField(d, "QSO_DATE", contact.Date);
    AddADIFField(d, "TIME_ON", contact.Time);
    AddADIFField(d, "BAND", logbook::BandOfFreq(contact.FreqHz));
    AddADIFField(d, "MODE", contact.Mode);
    AddADIFField(d, "RST_SENT", contact.RstSent);
    AddADIFField(d, "LOG_PGM", "Tarvo");
    d += "<EOR>";
    return d;
}

std::string EqslRequestUrl(const EqslAccount& account, const EqslContact& contact) {
    // Trailing slashes are dropped from a copy, so the address may be set with or without one and
    // the path still joins with a single slash.
    std::string base = account.ServiceUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/qslcard/importADIF.cfm?ADIFData=" + URLEncode(EqslDocument(account, contact));
}

std::string EqslAnswer(const std::string& body) {
    std::vector<std::string> lines = Lines(body);
    size_t i = 0;
    while (i < lines.size() && Upper(Trimmed(lines[i])) != "<BODY>") ++i;
    while (i < lines.size() && Upper(Trimmed(lines[i])) == "<BODY>") ++i;
    while (i < lines.size() && Trimmed(lines[i]).empty()) ++i;
    // Reached when there is no line holding just <BODY>, or nothing but blank lines after it; the
    // caller then searches and shows the raw reply.
    if (i == lines.size()) return body;
    std::string line = lines[i];
    for (size_t p; (p = line.find("<BR>")) != std::string::npos;) line.erase(p, 4);
    return Trimmed(line);
}

EqslOutcome SendEQSL(platform::HttpClient& http, const EqslAccount& account,
                     const EqslContact& contact) {
    EqslOutcome out;
    // The check comes before the request address is built, since that address carries the password
    // in its query. An account without a password has nothing to protect and skips it.
    if (!account.Password.empty() && !EqslAddressKeepsPasswordSafe(account.ServiceUrl)) {
        out.Message = EqslClearTextMessage(account.ServiceUrl);
        return out;
    }
    try {
        const platform::HttpResponse r = http.Get(EqslRequestUrl(account, contact));
        if (!r.Completed) {
            out.Message = kEqslTransmissionError;
            return out;
        }
        const std::string answer = EqslAnswer(r.Body);
        // Success is judged by this phrase in the answer alone, case included. Any other answer
        // goes to the operator as the error text.
        if (answer.find("records added") != std::string::npos) {
            out.Sent = true;
            return out;
        }
        // Nothing derived from std::exception gets past this function. That matters because it
        // runs as the body of a worker thread, where an escaping exception would end the program.
        out.Message = "Server replied: " + answer;
    } catch (const std::exception&) {
        out.Message = kEqslUnexpected;
    }
    return out;
}

std::string EqslQuestion(const std::string& call) {
    return "Send eQSL for contact with " + call + " ?";
}

bool ShouldSendEQSL(int choice, bool contestMode, const std::string& call,
                    const std::string& freqMHz, const std::string& mode,
                    const logbook::LogList& log,
                    const std::function<bool(const std::string&)>& ask) {
    switch (static_cast<AutoEqsl>(choice)) {
        case AutoEqsl::No: return false;
        case AutoEqsl::Yes: return true;
        case AutoEqsl::Ask: return ask(EqslQuestion(call));
        case AutoEqsl::Smart: {
            // In contest mode the contact goes out at once, with no search of the log and no
            // question.
            if (contestMode) return true;
            // The new contact's frequency is in MHz and the log's in Hz, so it is converted first
            // to let BandOfFreq judge both alike.
            const std::string band = logbook::BandOfFreq(MHzTextToHz(freqMHz));
            // The search runs from the newest record to the oldest and asks at most once, at the
            // first match. Testing before the decrement keeps the unsigned index valid, also for
            // an empty log.
            for (size_t i = log.size(); i-- > 0;) {
                const logbook::TLogItems r = logbook::SplitLogLine(log[i]);
                if (r[logbook::field::Call] == call && r[logbook::field::Mode] == mode &&
                    !r[logbook::field::EqslSent].empty() &&
                    logbook::BandOfFreq(r[logbook::field::Freq]) == band)
                    return ask(EqslQuestion(call));
            }
            return true;
        }
    }
    // A setting outside 0 to 3 matches no case and sends nothing.
    return false;
}

EqslUploader::EqslUploader(ui::Application& ui)
    : ui_(ui), alive_(std::make_shared<std::atomic<bool>>(true)) {}

EqslUploader::~EqslUploader() {
    // The flag is cleared before the joins, so workers that finish meanwhile, and outcomes already
    // queued, report nothing. Holding mutex_ while joining cannot deadlock, because the workers
    // never take it.
    alive_->store(false);
    std::lock_guard<std::mutex> lock(mutex_);
    for (Job& j : jobs_) j.Thread.join();
}

void EqslUploader::Start(const EqslAccount& account, const EqslContact& contact) {
    Launch(account, contact, [this, contact](const EqslOutcome& o) {
        if (o.Sent) {
            // OnSent is read when the outcome arrives, not when the upload starts, so a handler
            // set in between is the one that runs.
            if (OnSent) OnSent(contact);
        } else {
            ui_.MessageDlg(o.Message, kEqslCaption, ui::MsgType::Warning, ui::mbOK);
        }
    });
}

void EqslUploader::Send(const EqslAccount& account, const EqslContact& contact,
                        std::function<void(const EqslOutcome&)> done) {
    Launch(account, contact, [this, done = std::move(done)](const EqslOutcome& o) {
        if (!o.Sent) ui_.MessageDlg(o.Message, kEqslCaption, ui::MsgType::Warning, ui::mbOK);
        // Called after a success and after a failure alike, once the message box has returned. It
        // is not tested first, so callers must pass a real function.
        done(o);
    });
}

// The caller must hold mutex_, as Launch does. Jobs are reaped only when another upload starts;
// the last ones wait in jobs_ for the destructor.
void EqslUploader::Reap() {
    // Threads that have finished are joined here, on the main thread.
    std::erase_if(jobs_, [](Job& j) {
        if (!j.Finished->load()) return false;
        // The join must come before the job is erased, since destroying a std::thread that is
        // still joinable ends the program. The flag is set after the request, so this waits only
        // for the thread's last steps.
        j.Thread.join();
        return true;
    });
}

void EqslUploader::Launch(const EqslAccount& account, const EqslContact& contact,
                          std::function<void(const EqslOutcome&)> done) {
    std::lock_guard<std::mutex> lock(mutex_);
    Reap();
    // Counted before the thread exists, so Running() includes the upload at once. The worker takes
    // it off again, before its outcome reaches the main thread.
    ++running_;
    // The worker gets its own copy, so later changes to Options affect only uploads started after
    // them.
    const platform::HttpOptions options = Options;
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread t(
        [this, alive = alive_, finished, account, contact, options, done = std::move(done)] {
            platform::HttpClient http(options);
            EqslOutcome outcome = SendEQSL(http, account, contact);
            --running_;
            finished->store(true);
            if (!alive->load()) return;
            // Handed over without waiting, so closing the program never waits for
            // the main thread while it joins these threads.
            ui_.QueueAsync([alive, outcome = std::move(outcome), done] {
                // Tested again because the uploader may be destroyed between queuing and running.
                // The closure owns a share of the flag, so it can read it even then; done may use
                // the uploader and must not run.
                if (alive->load()) done(outcome);
            });
        });
    jobs_.push_back(Job{std::move(t), std::move(finished)});
}

}  // namespace exchange
