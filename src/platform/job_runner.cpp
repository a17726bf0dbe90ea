/*
 * Queues jobs, runs them on worker threads and passes their results to the post function. Submit
 * queues a state; WorkerMain takes it, runs its work outside the lock and posts a closure that
 * delivers the result or drops it. Handle, token, worker and closure share that state and its
 * Cancelled flag. mu_ guards the queue, the running list and the threads, while each state has its
 * own mutex for waits.
 */
#include "platform/job_runner.h"

#include <algorithm>
#include <chrono>

namespace platform {

bool CancelToken::Cancelled() const { return !state_ || state_->Cancelled.load(); }

bool CancelToken::WaitFor(unsigned ms) const {
    if (!state_) return true;
    std::unique_lock<std::mutex> lock(state_->Mu);
    return state_->Cv.wait_for(lock, std::chrono::milliseconds(ms),
                               [&] { return state_->Cancelled.load(); });
}

Job& Job::operator=(Job&& other) noexcept {
    if (this != &other) {
        Cancel();
        state_ = std::move(other.state_);
    }
    return *this;
}

void Job::Cancel() {
    if (!state_) return;
    state_->Cancel();
    state_->Over = true;
    state_.reset();
}

bool Job::Pending() const { return state_ && !state_->Over.load() && !state_->Cancelled.load(); }

JobRunner::JobRunner(Post post, unsigned maxThreads)
    : post_(std::move(post)), max_threads_(std::max(1u, maxThreads)) {}

JobRunner::~JobRunner() {
    std::deque<std::shared_ptr<detail::JobState>> dropped;
    {
        std::lock_guard<std::mutex> lock(mu_);
        stopping_ = true;
        for (auto& s : queue_) s->Cancel();
        // Wakes running work that waits in WaitFor or SendItem; otherwise the join below could
        // wait for it without end.
        for (auto& s : running_) s->Cancel();
        dropped.swap(queue_);
    }
    cv_.notify_all();
    // Joined without mu_, which a worker still needs to leave its loop.
    for (std::thread& t : threads_) t.join();
    // Work that never ran ends here, on the thread that ends the runner.
    dropped.clear();
}

unsigned JobRunner::Threads() const {
    std::lock_guard<std::mutex> lock(mu_);
    return static_cast<unsigned>(threads_.size());
}

Job JobRunner::Submit(Erased work) {
    auto state = std::make_shared<detail::JobState>();
    state->Work = std::move(work);
    std::lock_guard<std::mutex> lock(mu_);
    if (stopping_) {
        state->Cancel();
        state->Over = true;
        return Job(state);
    }
    queue_.push_back(state);
    // A woken worker counts as idle until it holds the lock again, so the queue length is
    // compared: 2 queued jobs with 1 idle worker start another thread.
    if (queue_.size() > idle_ && threads_.size() < max_threads_)
        threads_.emplace_back([this] { WorkerMain(); });
    cv_.notify_one();
    return Job(state);
}

void JobRunner::WorkerMain() {
    for (;;) {
        std::shared_ptr<detail::JobState> state;
        {
            std::unique_lock<std::mutex> lock(mu_);
            ++idle_;
            cv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            --idle_;
            if (stopping_) return;
            state = std::move(queue_.front());
            queue_.pop_front();
            running_.push_back(state);
        }
        std::function<void()> deliver;
        if (!state->Cancelled) {
            try {
                deliver = state->Work(state);
            } catch (...) {
                // A failure ends this job, never the program.
                deliver = nullptr;
            }
        }
        {
            std::lock_guard<std::mutex> lock(mu_);
            std::erase(running_, state);
        }
        // Posted even when cancelled, so that done and what it holds are let
        // go on the main thread.
        post_([state, deliver = std::move(deliver)]() mutable {
            // Read at delivery, so a cancel that comes after the work has finished still drops the
            // result.
            const bool run = !state->Cancelled && deliver;
            // Set before deliver runs, so Pending is already false inside done.
            state->Over = true;
            if (run) deliver();
            deliver = nullptr;
            state->Work = nullptr;
        });
    }
}

bool JobRunner::SendItem(const std::shared_ptr<detail::JobState>& state, std::function<void()> fn) {
    {
        std::unique_lock<std::mutex> lock(state->Mu);
        state->Cv.wait(lock, [&] { return !state->ItemInFlight || state->Cancelled; });
        if (state->Cancelled) return false;
        state->ItemInFlight = true;
    }
    post_([state, fn = std::move(fn)]() mutable {
        // A cancelled item is skipped, but the flag below is still cleared and waiters are woken.
        if (!state->Cancelled) fn();
        fn = nullptr;
        {
            std::lock_guard<std::mutex> lock(state->Mu);
            state->ItemInFlight = false;
        }
        state->Cv.notify_all();
    });
    return true;
}

}  // namespace platform
