// A configuration file as the program opens it, then read and written back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/config_store.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = fuzz::ScratchFile("tarvo.conf");
    fuzz::WriteScratch(path, std::string_view(reinterpret_cast<const char*>(data), size));
    config::ConfigStore store;
    if (!store.ConfigOpen(path)) return 0;
    (void)store.ConfigGetString("Settings", "My_Call", "MYCALL");
    (void)store.ConfigGetInteger("Settings", "Speed", 38400);
    (void)store.ConfigGetBoolean("Settings", "Use_K3_DSP", false);
    store.ConfigSetString("Settings", "My_Call", "OH2XX");
    store.ConfigSetString("Band/Band 20m", "Freq", "14.070");
    if (!store.Flush()) return 0;
    // What was written opens again and holds what was set.
    config::ConfigStore again;
    if (!again.ConfigOpen(path)) fuzz::Mismatch("a written configuration does not open again");
    if (again.ConfigGetString("Settings", "My_Call", "") != "OH2XX")
        fuzz::Mismatch("a written value is lost");
    return 0;
}
