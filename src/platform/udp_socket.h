// A non-blocking IPv4 datagram socket bound to one address and port: a
// unicast address, or a multicast group that several programs on the
// machine join at once, each getting every datagram. The owner watches
// Fd() for readiness and reads what is waiting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// An IPv4 address and port, in host byte order.
struct UdpEndpoint {
    std::uint32_t Address = 0;
    std::uint16_t Port = 0;

    // "127.0.0.1:2237".
    std::string Text() const;
    bool operator==(const UdpEndpoint&) const = default;
};

// A dotted IPv4 address ("127.0.0.1"); nothing for any other text.
std::optional<std::uint32_t> ParseIpv4(std::string_view text);
// Whether an address is in 224.0.0.0/4.
bool IsMulticast(std::uint32_t address);

struct Datagram {
    std::string Bytes;
    UdpEndpoint From;
    bool Cut = false;  // longer than the reader took: Bytes holds its start
};

class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Binds address:port. A multicast group is bound with the port shared,
    // so other programs may join it too, and is joined on the loopback
    // interface and on the default one (at least one must take it). Port 0
    // picks a free one (see Port()). False with LastError() on failure
    // ("binding 127.0.0.1:2237: Address already in use").
    bool Open(const std::string& address, int port);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    int Port() const { return port_; }
    bool Multicast() const { return multicast_; }
    const std::string& LastError() const { return lastError_; }

    // The next waiting datagram, at most maxBytes of it, without waiting;
    // nothing when none waits or the socket failed (LastError() then).
    std::optional<Datagram> Receive(std::size_t maxBytes);
    // Sends one datagram; false with LastError() when it did not go.
    bool SendTo(const UdpEndpoint& to, std::string_view bytes);

private:
    int fd_ = -1;
    int port_ = 0;
    bool multicast_ = false;
    std::string lastError_;
    std::vector<char> buffer_;
};

}  // namespace platform
