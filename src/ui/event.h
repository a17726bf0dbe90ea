// An event with any number of subscribers, called in the order they
// subscribed. Subsystems raise them; src/app/wire_*.cpp subscribes.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace ui {

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    void Subscribe(Handler h) { handlers_.push_back(std::move(h)); }
    // Calls every subscriber; a subscriber added while it runs is called next time.
    void operator()(Args... args) const {
        const size_t n = handlers_.size();
        for (size_t i = 0; i < n; ++i) handlers_[i](args...);
    }
    bool Empty() const { return handlers_.empty(); }

private:
    std::vector<Handler> handlers_;
};

}  // namespace ui
