// The telnet side of a node's connection, without the socket: the node's
// bytes go in and come out as text without option bytes; answers to option
// requests and the text we send come out as the bytes to write. It never
// waits and never touches the network, so every byte stream can be fed to it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct telnet_t;
union telnet_event_t;

namespace cluster {

class TelnetCodec {
public:
    explicit TelnetCodec(std::string termType);
    ~TelnetCodec();
    TelnetCodec(const TelnetCodec&) = delete;
    TelnetCodec& operator=(const TelnetCodec&) = delete;

    // The longest line kept. A longer one is dropped as soon as it passes
    // this, up to its line end, so a node that never ends a line costs
    // neither memory nor time.
    static constexpr std::size_t kMaxLine = 8192;

    // Bytes from the node. Option requests are answered into Output().
    void Receive(std::string_view bytes);
    // Text to the node; a byte 0xFF goes out twice, as telnet requires.
    void Send(std::string_view text);

    // Received text not taken yet.
    const std::string& Text() const { return text_; }
    // Drops the text up to and including the first `what`; false when it has
    // not arrived.
    bool Skip(std::string_view what);
    // The text before the first `what`, removed with it; nothing when it has
    // not arrived.
    std::optional<std::string> Take(std::string_view what);

    // Keeps only the newest `keep` bytes of the text.
    void KeepNewest(std::size_t keep);
    void ClearText() { KeepNewest(0); }

    // Bytes waiting to be written to the node.
    std::string& Output() { return output_; }
    const std::string& Output() const { return output_; }

private:
    static void EventHandler(telnet_t* t, telnet_event_t* ev, void* self);
    void OnEvent(telnet_event_t& ev);
    void AddText(const char* data, std::size_t size);

    std::string termType_;
    telnet_t* telnet_ = nullptr;
    std::string text_;
    std::string output_;
    std::size_t lineStart_ = 0;  // where the unfinished last line of text_ begins
    bool dropping_ = false;      // inside an over-long line, up to its end
};

}  // namespace cluster
