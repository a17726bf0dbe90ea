// A message of another program on the log-entry queue.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "entry/log_entry_queue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const logbook::LogEntryFields f =
        logbook::ParseLogEntryMessage(std::string_view(reinterpret_cast<const char*>(data), size));
    if (f.StartMinutes && (*f.StartMinutes < 0 || *f.StartMinutes >= 24 * 60)) std::abort();
    if (f.EndMinutes && (*f.EndMinutes < 0 || *f.EndMinutes >= 24 * 60)) std::abort();
    return 0;
}
