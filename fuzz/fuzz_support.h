// Helpers shared by the fuzz targets: a scratch file for parsers that read
// files, and a check that aborts (so libFuzzer reports the input) when two
// answers that must agree do not.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fuzz {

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
