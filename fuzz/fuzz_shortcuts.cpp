// A shortcut file: its lines, each split into name and commands, and the file
// text built again from the lines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "radio/shortcuts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = radio::ShortcutFileLines(text);
    for (const std::string& l : lines) (void)radio::SplitShortcut(l);
    if (radio::ShortcutFileLines(radio::ShortcutFileText(lines)) != lines)
        fuzz::Mismatch("the shortcut lines change when written and read again");
    return 0;
}
