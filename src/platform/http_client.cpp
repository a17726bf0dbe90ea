/*
 * Runs one blocking request at a time on a single libcurl easy handle and turns the outcome into a
 * response that is either completed or carries an error text. Get and Post both end in Perform,
 * which resets the handle, sets the options afresh, and lets curl call WriteBody for the data and
 * Progress for cancellation. Curl holds plain pointers to the sink, the request body and the
 * header list, so these must outlive the transfer. The two address helpers work on the text alone.
 */
#include "platform/http_client.h"

#include <curl/curl.h>

#include <mutex>

namespace platform {

namespace {

void GlobalInit() {
    static std::once_flag once;
    // Runs once per process however many clients are built; a second thread arriving here waits
    // until the first call has returned.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
    std::string* body;
    std::size_t cap;
    bool cut;
    // Lets Perform tell a transfer that WriteBody ended on purpose from other write errors.
    bool overflow = false;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t n, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const std::size_t len = size * n;
    // Tested before the append, so the body stays within cap. With cap 10 and 8 bytes held, a
    // piece of 5 makes 13, and cut then adds just the first 2; a body of exactly 10 is no
    // overflow.
    if (sink->body->size() + len > sink->cap) {
        sink->overflow = true;
        if (sink->cut) sink->body->append(data, sink->cap - sink->body->size());
        return 0;  // ends the transfer with CURLE_WRITE_ERROR
    }
    sink->body->append(data, len);
    return len;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancelled = static_cast<const std::function<bool()>*>(user);
    // Any value but 0 makes curl abort the transfer, which Perform then reports as a failure.
    return (*cancelled)() ? 1 : 0;
}

}  // namespace

std::string UrlForDisplay(const std::string& url) {
    std::string out = url.substr(0, url.find_first_of("?#"));
    const std::size_t scheme = out.find("://");
    const std::size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t pathStart = out.find('/', hostStart);
    const std::size_t at = out.rfind('@', pathStart == std::string::npos ? out.size() : pathStart);
    if (at != std::string::npos && at >= hostStart) out.erase(hostStart, at + 1 - hostStart);
    return out;
}

bool KeepsSecretSafe(const std::string& url) {
    std::string lower = url;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower.starts_with("https://")) return true;
    if (!lower.starts_with("http://")) return false;
    std::string authority = lower.substr(7, lower.find_first_of("/?#", 7) - 7);
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos)
        authority.erase(0, at + 1);
    std::string host;
    // An IPv6 address holds colons itself, so it is taken from between the brackets before a port
    // could be cut at the first colon.
    if (authority.starts_with("[")) {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        host = authority.substr(1, close - 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    if (host == "localhost" || host == "::1") return true;
    if (!host.starts_with("127.")) return false;
    int dots = 0;
    for (char c : host) {
        if (c == '.') ++dots;
        else if (c < '0' || c > '9') return false;
    }
    return dots == 3 && host.back() != '.' && host.find("..") == std::string::npos;
}

HttpClient::HttpClient(HttpOptions options) : options_(options) {
    GlobalInit();
    curl_ = curl_easy_init();
}

HttpClient::~HttpClient() {
    if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

HttpResponse HttpClient::Post(const std::string& url, const std::string& body,
                              const std::string& contentType,
                              const std::vector<std::string>& headers) {
    return Perform("POST", url, &body, contentType, headers);
}

HttpResponse HttpClient::Get(const std::string& url, const std::vector<std::string>& headers) {
    // The null body is what selects GET in Perform; an empty string passed to Post still makes a
    // POST, of length 0.
    return Perform("GET", url, nullptr, {}, headers);
}

HttpResponse HttpClient::Perform(const char* method, const std::string& url,
                                 const std::string* body, const std::string& contentType,
                                 const std::vector<std::string>& headers) {
    HttpResponse r;
    const std::string what = std::string(method) + " " + UrlForDisplay(url) + ": ";
    CURL* c = static_cast<CURL*>(curl_);
    if (!c) {
        r.Error = what + "the HTTP library could not be set up";
        return r;
    }
    // Reset drops the options of the previous request but keeps the
    // connection cache, so the next request may reuse the connection.
    curl_easy_reset(c);
    Sink sink{&r.Body, options_.MaxBodyBytes, options_.CutLongBody};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, options_.ConnectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, options_.TotalTimeoutMs);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, options_.FollowRedirects ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // Curl refuses a body announced as too large before reading it. That would lose the part
    // CutLongBody wants kept, so then WriteBody alone applies the limit.
    if (!options_.CutLongBody)
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(options_.MaxBodyBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_MAXCONNECTS, 1L);
    if (cancelled_) {
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Progress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &cancelled_);
    }
    // A proxy from the environment serves remote hosts only, never this machine.
    curl_easy_setopt(c, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");

    curl_slist* list = nullptr;
    for (const std::string& h : headers) list = curl_slist_append(list, h.c_str());
    if (body) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // Curl does not copy these bytes. The explicit size lets a body contain zero bytes.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        if (!contentType.empty()) {
            list = curl_slist_append(list, ("Content-Type: " + contentType).c_str());
        }
        // Without this a larger body waits a second for "100 Continue" first.
        list = curl_slist_append(list, "Expect:");
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);

    const CURLcode rc = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.Status);
    curl_easy_getinfo(c, CURLINFO_NUM_CONNECTS, &r.NewConnections);
    // The handle outlives this request, so it must let go of the list before the list is freed.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(list);

    // A cut body ends with a write error from curl, yet counts as completed.
    if (rc == CURLE_OK || (sink.cut && sink.overflow)) {
        r.Completed = true;
        return r;
    }
    r.Body.clear();
    if (sink.overflow || rc == CURLE_FILESIZE_EXCEEDED) {
        r.Error = what + "the response is larger than " + std::to_string(options_.MaxBodyBytes) +
                  " bytes";
    } else {
        // The generic text, never curl's detail, which may hold the whole address.
        r.Error = what + curl_easy_strerror(rc);
    }
    return r;
}

}  // namespace platform
