// One way to run work off the main thread: a job runs on a worker thread and
// its result is handed to the main thread through the post function the
// program gives the runner (the event loop's queue). The result is dropped
// once the job's handle is gone or cancelled, so an owner that ends before
// its job simply holds the handle as a member. The runner joins its threads
// when destroyed; work still queued then never runs.
//
// The workers form a pool that grows on demand up to a cap and keeps idle
// threads for the next job: a short job is never queued behind slow ones
// (an upload waiting out its time-outs) while the cap is not reached, and a
// burst of jobs cannot start threads without bound.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

namespace detail {
struct JobState;
}

// What a job's work sees of its cancellation: long work looks at it between
// steps, and waits through it so a cancel ends the wait at once.
class CancelToken {
public:
    bool Cancelled() const;
    // Waits at most ms; true when the job is cancelled (before or during the wait).
    bool WaitFor(unsigned ms) const;

private:
    friend class JobRunner;
    explicit CancelToken(std::shared_ptr<detail::JobState> s) : state_(std::move(s)) {}
    std::shared_ptr<detail::JobState> state_;
};

// The owner's handle of a job. Main thread only. Destroying it cancels.
class Job {
public:
    Job() = default;
    ~Job() { Cancel(); }
    Job(Job&&) noexcept = default;
    Job& operator=(Job&& other) noexcept;
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Drops the result (done never runs) and tells the work to stop.
    void Cancel();
    // Submitted, and its result neither delivered nor dropped yet (a runner
    // that ends drops the results of its jobs).
    bool Pending() const;

private:
    friend class JobRunner;
    explicit Job(std::shared_ptr<detail::JobState> s) : state_(std::move(s)) {}
    std::shared_ptr<detail::JobState> state_;
};

// A job's way to hand items to the main thread while it runs (a reader's
// blocks). One item is in flight at a time: the next waits until the main
// thread has taken the one before, so a slow main thread slows the reader
// instead of piling up items.
template <class T>
class Emitter {
public:
    // Hands item over; false (the item dropped) once the job is cancelled.
    bool operator()(T item);

private:
    friend class JobRunner;
    Emitter(std::function<bool(std::function<void()>)> send) : send_(std::move(send)) {}
    std::function<bool(std::function<void()>)> send_;
    std::shared_ptr<std::function<void(T)>> on_item_;
};

class JobRunner {
public:
    using Post = std::function<void(std::function<void()>)>;
    static constexpr unsigned kDefaultThreads = 16;

    // post runs a function on the main thread later; it is called from the
    // workers and must be safe to call from any thread.
    explicit JobRunner(Post post, unsigned maxThreads = kDefaultThreads);
    ~JobRunner();
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    // Runs R work(const CancelToken&) on a worker, then done(R) on the main
    // thread unless the job was cancelled first. R may be void (done()).
    // Work that throws ends the job without a result.
    template <class R, class Work, class Done>
    Job Run(Work&& work, Done&& done);

    // Runs R work(const CancelToken&, Emitter<T>&) on a worker; each item it
    // emits reaches onItem(T) on the main thread, and its result done(R)
    // after the last item, unless the job was cancelled first.
    template <class T, class R, class Work, class OnItem, class Done>
    Job Stream(Work&& work, OnItem&& onItem, Done&& done);

    // Worker threads started so far.
    unsigned Threads() const;

private:
    // The erased work returns what to run on the main thread.
    using Erased = std::function<std::function<void()>(const std::shared_ptr<detail::JobState>&)>;
    Job Submit(Erased work);
    void WorkerMain();
    // Posts fn for the job and waits while its previous item is in flight;
    // false when the job is cancelled.
    bool SendItem(const std::shared_ptr<detail::JobState>& state, std::function<void()> fn);

    Post post_;
    unsigned max_threads_;
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::shared_ptr<detail::JobState>> queue_;
    std::vector<std::shared_ptr<detail::JobState>> running_;
    std::vector<std::thread> threads_;
    unsigned idle_ = 0;
    bool stopping_ = false;
};

namespace detail {
struct JobState {
    std::atomic<bool> Cancelled{false};
    std::atomic<bool> Over{false};  // delivered or dropped (set on the main thread)
    std::mutex Mu;
    std::condition_variable Cv;
    bool ItemInFlight = false;  // under Mu
    std::function<std::function<void()>(const std::shared_ptr<JobState>&)> Work;

    void Cancel() {
        {
            std::lock_guard<std::mutex> lock(Mu);
            Cancelled = true;
        }
        Cv.notify_all();
    }
};
}  // namespace detail

template <class T>
bool Emitter<T>::operator()(T item) {
    auto onItem = on_item_;
    auto box = std::make_shared<T>(std::move(item));
    return send_([onItem, box] { (*onItem)(std::move(*box)); });
}

template <class R, class Work, class Done>
Job JobRunner::Run(Work&& work, Done&& done) {
    auto w = std::make_shared<std::decay_t<Work>>(std::forward<Work>(work));
    auto d = std::make_shared<std::decay_t<Done>>(std::forward<Done>(done));
    return Submit([w, d](const std::shared_ptr<detail::JobState>& state) -> std::function<void()> {
        const CancelToken token(state);
        if constexpr (std::is_void_v<R>) {
            (*w)(token);
            return [d] { (*d)(); };
        } else {
            auto r = std::make_shared<R>((*w)(token));
            return [d, r] { (*d)(std::move(*r)); };
        }
    });
}

template <class T, class R, class Work, class OnItem, class Done>
Job JobRunner::Stream(Work&& work, OnItem&& onItem, Done&& done) {
    auto w = std::make_shared<std::decay_t<Work>>(std::forward<Work>(work));
    auto items = std::make_shared<std::function<void(T)>>(std::forward<OnItem>(onItem));
    auto d = std::make_shared<std::decay_t<Done>>(std::forward<Done>(done));
    return Submit([this, w, items,
                   d](const std::shared_ptr<detail::JobState>& state) -> std::function<void()> {
        const CancelToken token(state);
        Emitter<T> emit(
            [this, state](std::function<void()> fn) { return SendItem(state, std::move(fn)); });
        emit.on_item_ = items;
        if constexpr (std::is_void_v<R>) {
            (*w)(token, emit);
            return [d] { (*d)(); };
        } else {
            auto r = std::make_shared<R>((*w)(token, emit));
            return [d, r] { (*d)(std::move(*r)); };
        }
    });
}

}  // namespace platform
