// The simulator's command parser: bytes from the serial line, for each model.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "k3sim/radio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    k3sim::Options o;
    o.model = static_cast<k3sim::Model>(data[0] % 3);
    const auto start = k3sim::Clock::time_point{};
    k3sim::Radio radio(o, start);
    radio.Receive(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), start);
    radio.Advance(start + std::chrono::seconds(2));
    (void)radio.TakeOutput();
    return 0;
}
