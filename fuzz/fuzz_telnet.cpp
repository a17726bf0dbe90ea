// A cluster node's byte stream as the telnet client takes it: option
// negotiation, sub-negotiation and text, arriving in chunks whose sizes come
// from the input, read as the login dialogue and the spot loop read it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "cluster/telnet_client.h"
#include "fuzz_support.h"
#include "platform/tcp_socket.h"

namespace {

// The node's side: hands out the input a chunk at a time and counts what the
// client answers.
class ScriptedSocket : public platform::TcpSocket {
public:
    ScriptedSocket(std::string_view bytes, std::uint8_t chunk)
        : bytes_(bytes), chunk_(chunk % 64 + 1) {}
    bool Connect(const std::string&, const std::string&, unsigned,
                 const std::function<void()>&) override {
        return true;
    }
    bool WaitReadable(int) override { return at_ < bytes_.size(); }
    std::string ReadAvailable(std::size_t max) override {
        const std::size_t n = std::min({chunk_, max, bytes_.size() - at_});
        std::string out(bytes_.substr(at_, n));
        at_ += n;
        return out;
    }
    bool Write(std::string_view bytes, unsigned) override {
        written += bytes.size();
        return true;
    }
    void Close() override {}
    bool IsOpen() const override { return true; }
    int LastErrorCode() const override { return 0; }
    const std::string& LastError() const override { return none_; }
    std::size_t written = 0;

private:
    std::string_view bytes_;
    std::size_t chunk_;
    std::size_t at_ = 0;
    std::string none_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto socket = std::make_unique<ScriptedSocket>(stream, data[0]);
    ScriptedSocket& node = *socket;
    std::uint64_t clock = 0;
    cluster::TelnetClient client({[&] { return clock; }, [&](unsigned ms) { clock += ms + 1; }},
                                 std::move(socket));
    client.TermType = "ANSI";
    client.Timeout = 200;
    client.Connect();
    client.WaitFor("login: ");
    client.Send("N0CALL\r\n");
    client.RecvTerminated(">\r\n");
    for (int turn = 0; turn < 1000; ++turn) {
        if (client.WaitingData() > cluster::TelnetClient::kMaxPending)
            fuzz::Mismatch("pending text past its cap");
        while (client.NextLine('\n')) {}
        if (!node.WaitReadable(0)) break;
    }
    // Every request is answered with a few bytes at most: a node cannot make
    // the client send more than a small multiple of what it received.
    if (node.written > 3 * stream.size() + 64)
        fuzz::Mismatch("answers out of proportion to the requests");
    return 0;
}
