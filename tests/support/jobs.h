// A job runner that delivers through a test's event loop, as the program's does.
#pragma once

#include <functional>
#include <utility>

#include "platform/job_runner.h"
#include "ui/application.h"

namespace test_support {

inline platform::JobRunner::Post PostTo(ui::Application& app) {
    return [&app](std::function<void()> fn) { app.QueueAsync(std::move(fn)); };
}

}  // namespace test_support
