// What an operation that can fail reports: success, or what failed with its
// context ("opening /dev/ttyUSB0: Permission denied"). Results with content
// of their own (statistics, a path, a check) keep their own structs.
// Dropping one is a compile error.
#pragma once

#include <string>
#include <utility>

namespace platform {

struct [[nodiscard]] Result {
    bool ok = false;
    std::string error;  // what failed, in context, when !ok; never a password
    explicit operator bool() const { return ok; }

    static Result Ok() { return {true, {}}; }
    static Result Failed(std::string error) { return {false, std::move(error)}; }
};

}  // namespace platform
