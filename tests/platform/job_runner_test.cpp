// The job runner against the headless event loop as its main thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/job_runner.h"
#include "ui/headless.h"

namespace {

using platform::CancelToken;
using platform::Job;
using platform::JobRunner;

// The runner posts its results into app, so app is declared first: it is built before the runner
// and destroyed after it. The lambda holds this, so the object must stay where it was made.
struct Runner {
    ui::HeadlessApplication app;
    JobRunner runner{[this](std::function<void()> fn) { app.QueueAsync(std::move(fn)); }};
};

TEST(JobRunner, WorkRunsOffTheMainThreadAndItsResultArrivesOnIt) {
    Runner r;
    const auto main = std::this_thread::get_id();
    // Starts as true, so the check below passes only if the work ran and overwrote it.
    std::atomic<bool> workOnMain{true};
    // These need no lock, since only the callbacks on the main thread write them.
    std::vector<std::string> got;
    bool voidDone = false;
    Job text = r.runner.Run<std::string>(
        [&](const CancelToken&) {
            workOnMain = std::this_thread::get_id() == main;
            return std::string("14060.0");
        },
        [&](std::string s) {
            EXPECT_EQ(std::this_thread::get_id(), main);
            got.push_back(std::move(s));
        });
    // A result that can only be moved, and a job without one.
    Job owned = r.runner.Run<std::unique_ptr<int>>(
        [](const CancelToken&) { return std::make_unique<int>(7); },
        [&](std::unique_ptr<int> p) { got.push_back(std::to_string(*p)); });
    Job plain = r.runner.Run<void>([](const CancelToken&) {}, [&] { voidDone = true; });
    // Holds even if the work has already ended: its result is delivered only once this thread
    // pumps the event loop.
    EXPECT_TRUE(text.Pending());
    ASSERT_TRUE(r.app.PumpUntil([&] { return got.size() == 2 && voidDone; }));
    EXPECT_FALSE(workOnMain);
    EXPECT_FALSE(text.Pending());
    // The jobs may finish in either order. Sorted as text, "14060.0" comes before "7".
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"14060.0", "7"}));
}

TEST(JobRunner, CancellingStopsTheWaitingWorkAndDropsTheResult) {
    Runner r;
    std::atomic<bool> sawCancel{false}, ended{false};
    bool delivered = false;
    Job job = r.runner.Run<int>(
        [&](const CancelToken& token) {
            // Returns true as soon as the job is cancelled; without that the work would sit here
            // for a minute.
            sawCancel = token.WaitFor(60000);
            ended = true;
            return 1;
        },
        [&](int) { delivered = true; });
    // Gives a worker time to enter the wait, so that Cancel meets running work and not a job still
    // in the queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    job.Cancel();
    EXPECT_FALSE(job.Pending());
    ASSERT_TRUE(r.app.PumpUntil([&] { return ended.load(); }));
    r.app.PumpUntil([] { return false; }, 50);  // the dropped result's turn
    EXPECT_TRUE(sawCancel);
    EXPECT_FALSE(delivered);
}

TEST(JobRunner, AnOwnerDestroyedBeforeItsResultNeverHearsOfIt) {
    Runner r;
    // Destroying the owner destroys its Job handle, and that alone has to cut off the result. The
    // handle is the last member, so it goes before the text the callback would write.
    struct Owner {
        std::string shown = "none";
        Job job;
    };
    std::atomic<bool> started{false}, release{false}, ended{false};
    int calls = 0;
    auto owner = std::make_unique<Owner>();
    Owner* raw = owner.get();
    owner->job = r.runner.Run<std::string>(
        [&](const CancelToken&) {
            // The two flags fix the order: the work is running, the owner goes, then the work
            // ends. It ignores its token and returns a reply anyway, so the reply has to be
            // dropped on its way to the callback.
            started = true;
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ended = true;
            return std::string("reply");
        },
        // Runs on a freed owner if the result is not dropped.
        [raw, &calls](std::string s) {
            ++calls;
            raw->shown = std::move(s);
        });
    while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    owner.reset();
    release = true;
    ASSERT_TRUE(r.app.PumpUntil([&] { return ended.load(); }));
    // The condition is never true, so the loop runs for the full 50 ms and a result wrongly queued
    // would get its turn.
    r.app.PumpUntil([] { return false; }, 50);
    EXPECT_EQ(calls, 0);
}

TEST(JobRunner, DestroyedWithJobsRunningAndQueuedItCancelsJoinsAndDropsThem) {
    ui::HeadlessApplication app;
    std::atomic<int> started{0}, sawCancel{0};
    int delivered = 0;
    // Declared outside the block, so the handles outlive the runner and can be asked afterwards.
    std::vector<Job> jobs;
    {
        // The second argument caps the worker threads at two.
        JobRunner runner([&](std::function<void()> fn) { app.QueueAsync(std::move(fn)); }, 2);
        for (int i = 0; i < 5; ++i)
            jobs.push_back(runner.Run<int>(
                [&](const CancelToken& token) {
                    ++started;
                    if (token.WaitFor(60000)) ++sawCancel;
                    return 0;
                },
                [&](int) { ++delivered; }));
        while (started < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(runner.Threads(), 2u);  // the cap holds the other three back
    }
    // The runner is gone: its two running jobs were told to stop, the queued
    // ones never started, and nothing is delivered.
    EXPECT_EQ(started, 2);
    // Both counters are final here, because the runner's destructor joins its threads before the
    // block is left.
    EXPECT_EQ(sawCancel, 2);
    app.PumpUntil([] { return false; }, 50);
    EXPECT_EQ(delivered, 0);
    for (Job& j : jobs) EXPECT_FALSE(j.Pending());
}

// Three jobs loop until released, so the quick one can finish only if a further thread takes it.
TEST(JobRunner, AShortJobIsNotQueuedBehindSlowOnes) {
    Runner r;
    std::atomic<bool> release{false};
    std::vector<Job> slow;
    for (int i = 0; i < 3; ++i)
        slow.push_back(r.runner.Run<void>(
            [&](const CancelToken& token) {
                while (!release && !token.Cancelled())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            },
            [] {}));
    bool quick = false;
    Job q = r.runner.Run<int>([](const CancelToken&) { return 1; }, [&](int) { quick = true; });
    EXPECT_TRUE(r.app.PumpUntil([&] { return quick; }));
    // Reached even when the check above fails, since EXPECT does not leave the test; the slow jobs
    // can then end.
    release = true;
}

TEST(JobRunner, AStreamHandsItsItemsOverInOrderOneAtATime) {
    Runner r;
    std::atomic<int> emitted{0};
    std::vector<int> got;
    bool overrun = false;
    std::string result;
    Job job = r.runner.Stream<int, std::string>(
        [&](const CancelToken&, platform::Emitter<int>& emit) {
            for (int i = 0; i < 200; ++i) {
                // A false return means the stream was cancelled, and the work is to stop.
                if (!emit(i)) return std::string("cancelled");
                // Counted once emit has returned, so while item i is handled the count may be i +
                // 1 at most. For item 4 that is 5; a count of 6 would mean item 5 had been passed
                // on before item 4 was dealt with.
                ++emitted;
            }
            return std::string("end");
        },
        [&](int i) {
            // The reader may be one item ahead, never more.
            if (emitted > i + 1) overrun = true;
            got.push_back(i);
        },
        [&](std::string s) { result = std::move(s); });
    ASSERT_TRUE(r.app.PumpUntil([&] { return !result.empty(); }));
    EXPECT_EQ(result, "end");
    ASSERT_EQ(got.size(), 200u);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(got[static_cast<std::size_t>(i)], i);
    EXPECT_FALSE(overrun);

    // Cancelled mid-stream: the emitter says so and nothing more arrives.
    std::atomic<bool> stopped{false};
    int items = 0;
    bool done = false;
    Job endless = r.runner.Stream<int, int>(
        [&](const CancelToken&, platform::Emitter<int>& emit) {
            // Nothing but a false return from emit ends this loop.
            while (emit(1)) {}
            stopped = true;
            return 0;
        },
        [&](int) {
            // Cancels from inside the item callback. Callbacks run only while the loop is pumped,
            // so endless is already assigned, and the count must stay at exactly 10 even if the
            // work had a further item ready.
            if (++items == 10) endless.Cancel();
        },
        [&](int) { done = true; });
    ASSERT_TRUE(r.app.PumpUntil([&] { return stopped.load(); }));
    r.app.PumpUntil([] { return false; }, 50);
    EXPECT_EQ(items, 10);
    EXPECT_FALSE(done);
}

}  // namespace
