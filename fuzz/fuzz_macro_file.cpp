// A macro set file as the program reads it, written back and read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "terminal/macros.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = fuzz::ScratchFile("set.macro");
    fuzz::WriteScratch(path, std::string_view(reinterpret_cast<const char*>(data), size));
    const terminal::MacroEntries first = terminal::ReadMacroFile(path);
    // The write syncs to disk; checking one input in eight keeps the pace.
    if (size == 0 || data[0] % 8 != 0) return 0;
    if (!terminal::WriteMacroFile(path, first).empty()) return 0;
    const terminal::MacroEntries second = terminal::ReadMacroFile(path);
    for (std::size_t i = 0; i < first.size(); ++i)
        if (first[i].Caption != second[i].Caption || first[i].Text != second[i].Text)
            fuzz::Mismatch("a macro set changes when written and read again");
    return 0;
}
