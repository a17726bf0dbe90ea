// Helpers shared by the fuzz targets: the input's lines, a scratch file for
// parsers that read files, and a check that aborts (so libFuzzer reports the input) when two
// answers that must agree do not.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace fuzz {

// The text split at each line feed (a last line without one counts too).
inline std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A file under /dev/shm (or /tmp) of this process, rewritten with each input.
inline const std::string& ScratchFile(const char* name) {
    static const std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    static std::string path;
    if (path.empty()) path = dir + "/tarvo-fuzz-" + std::to_string(getpid()) + "-" + name;
    return path;
}

inline void WriteScratch(const std::string& path, std::string_view bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

[[noreturn]] inline void Mismatch(const char* what) {
    std::fprintf(stderr, "answers differ: %s\n", what);
    std::abort();
}

}  // namespace fuzz
