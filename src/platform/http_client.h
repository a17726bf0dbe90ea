// HTTP requests over libcurl with explicit connect and total time-outs and a
// cap on the response body. One client keeps one easy handle, so a peer that
// speaks HTTP/1.1 keep-alive is reached over one reused connection. A client
// is used by one thread at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct HttpOptions {
    long ConnectTimeoutMs = 2000;
    long TotalTimeoutMs = 10000;
    // A larger response body ends the request with an error.
    std::size_t MaxBodyBytes = 1u << 20;
    bool FollowRedirects = false;
    // Keep the first MaxBodyBytes of a larger body and end the transfer
    // there, as a completed request, instead of failing it.
    bool CutLongBody = false;
};

struct HttpResponse {
    // The exchange completed: a status line and a whole body arrived.
    bool Completed = false;
    long Status = 0;
    std::string Body;
    // What went wrong when !Completed, with the method and the address
    // (its query and any user name left out): "POST http://h/x: Timeout was reached".
    std::string Error;
    // Connections opened for this request (0 when a kept one was reused).
    long NewConnections = 0;
};

class HttpClient {
public:
    explicit HttpClient(HttpOptions options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpOptions& Options() { return options_; }
    // Asked while a request runs (on its thread); true ends it as a failure
    // at once, so that a closing program need not wait out the time-out.
    void SetCancel(std::function<bool()> cancelled) { cancelled_ = std::move(cancelled); }

    HttpResponse Post(const std::string& url, const std::string& body,
                      const std::string& contentType, const std::vector<std::string>& headers = {});
    HttpResponse Get(const std::string& url, const std::vector<std::string>& headers = {});

private:
    HttpResponse Perform(const char* method, const std::string& url, const std::string* body,
                         const std::string& contentType, const std::vector<std::string>& headers);

    HttpOptions options_;
    std::function<bool()> cancelled_;
    void* curl_ = nullptr;  // CURL*, kept between requests for its connection cache
};

// The address as it may appear in a message or the trace: without its query,
// fragment and user information ("http://u:p@h/x?k=v" gives "http://h/x").
std::string UrlForDisplay(const std::string& url);

// Whether a password may travel to this address: HTTPS anywhere, plain HTTP
// only to this machine (127.x.y.z, ::1, localhost).
bool KeepsSecretSafe(const std::string& url);

}  // namespace platform
