// The station network against a private broker on 127.0.0.1: reading and
// writing contact messages; a contact saved on one position reaching another
// (publish, deliver, merge, append); and a position with an empty log
// catching up from the retained copies of 10,000 and 100,000 contacts.
#include <benchmark/benchmark.h>
#include <mosquitto.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "logbook/log_record.h"
#include "logbook/logbook.h"
#include "stationnet/net_message.h"
#include "stationnet/station_net.h"
#include "support/mosquitto_broker.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/headless.h"

namespace {

using Clock = std::chrono::steady_clock;

// The number i is part of the call, which keeps the records distinct: i = 1234 gives DL4X1234.
std::string RecordLine(int i) {
    logbook::TLogItems r;
    r[logbook::field::OwnCall] = "ZZ9ZZ";
    r[logbook::field::Call] = "DL" + std::to_string(i % 10) + "X" + std::to_string(i);
    // Adding 100000 keeps the number at six digits, so i = 7 gives 100007 and the whole stamp has
    // 14.
    r[logbook::field::QsoDateTime] = "20270102" + std::to_string(100000 + i % 100000).substr(0, 6);
    r[logbook::field::Freq] = "14025000";
    r[logbook::field::Mode] = "CW";
    r[logbook::field::RstSent] = r[logbook::field::RstRcvd] = "599";
    r[logbook::field::ExchSent] = std::to_string(i);
    return logbook::JoinLogItems(r);
}

// One position: a log in its own folder, the grid it shows in, the network.
struct Station {
    Station(ui::HeadlessApplication& app, const std::string& name, int port) : app(app) {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "stationnet_bench.XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the name may be copied to dir only
        // afterwards.
        if (!::mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        log.SetUpGrid();
        log.SetLogFileName(dir + "/tarvo.log");
        // Hands each record added to the log on to the network. Without it a contact saved here
        // would not reach the other position.
        log.OnRecordAdded = [this](std::size_t i) { net.RecordAdded(i); };
        settings.Port = port;
        settings.Station = name;
        settings.Log = "BENCH";
    }
    ~Station() {
        // The network is stopped while the log and its folder still exist, and then the folder is
        // removed.
        net.Stop();
        std::filesystem::remove_all(dir);
    }
    bool Start() { return net.Start(settings); }

    // The order of the members is the order of construction: the form before its controls, those
    // before the log, and the log before the network that refers to it. Destruction runs the other
    // way, so the network goes first.
    ui::HeadlessApplication& app;
    std::string dir;
    ui::Form form{app, "frmMain"};
    ui::StringGrid grid{form, "sgLog"};
    ui::Label statusBar{form, "StatusBar"};
    ui::StatusLine status{statusBar};
    logbook::Logbook log{app, grid, status};
    stationnet::StationNet net{app, log};
    stationnet::NetSettings settings;
};

// Runs the program's loop in slices of up to 20 ms until pred holds or the time is over. The last
// call of pred decides the result, so a condition met just at the end still counts.
bool Pump(ui::HeadlessApplication& app, const std::function<bool()>& pred, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!pred() && Clock::now() < end) app.PumpUntil(pred, 20);
    return pred();
}

test_support::MosquittoBroker& Broker() {
    static test_support::MosquittoBroker b;
    return b;
}

void BM_EncodeAndReadContact(benchmark::State& state) {
    const stationnet::Topics topics("BENCH");
    // The topic is parsed once outside the loop, which leaves encoding and reading the payload as
    // the timed work.
    const stationnet::TopicParts parts =
        stationnet::ParseTopic(topics, topics.Contact("pos1", 1234));
    const stationnet::ContactMessage m{{"pos1", 1234, 2}, false, RecordLine(1234)};
    for (auto _ : state) {
        const std::string payload = stationnet::Encode(m);
        benchmark::DoNotOptimize(stationnet::ReadContact(parts, payload));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeAndReadContact);

// Contacts saved on one position until the other holds them all.
void BM_PublishAndMerge(benchmark::State& state) {
    if (!Broker().Up()) return state.SkipWithError("mosquitto did not start");
    const int n = static_cast<int>(state.range(0));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ui::HeadlessApplication app;
        Station a(app, "pa" + std::to_string(round), Broker().Port());
        Station b(app, "pb" + std::to_string(round), Broker().Port());
        // Both positions share a log name that is new in each round, so contacts published in an
        // earlier round cannot count toward this one.
        a.settings.Log = b.settings.Log = "MERGE" + std::to_string(round++);
        // Both must be online before the timer resumes, since joining is not part of what is
        // measured here.
        if (!a.Start() || !b.Start() ||
            !Pump(
                app,
                [&] {
                    return a.net.State() == stationnet::NetState::Online &&
                           b.net.State() == stationnet::NetState::Online;
                },
                10000))
            return state.SkipWithError("positions did not join");
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) {
            if (!a.log.AddRecord(RecordLine(i)).ok) return state.SkipWithError("save failed");
            // Lets the network work during the saving, 20 times for 1000 contacts, instead of
            // leaving all of it to the wait below.
            if (i % 50 == 0) app.ProcessMessages();
        }
        // Both positions belong to one application, so this pumping serves the sender as well as
        // the receiver.
        if (!Pump(
                app, [&] { return b.log.RecordCount() == static_cast<std::size_t>(n); }, 30000))
            return state.SkipWithError("not all merged");
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PublishAndMerge)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Seeds the broker with n retained contacts of one keeper under log name.
bool Seed(const std::string& log, int n) {
    mosquitto* m = mosquitto_new(nullptr, true, nullptr);
    // Atomic because the callback counts on the thread that mosquitto_loop_start creates, while
    // this function reads.
    std::atomic<int> acked{0};
    mosquitto_user_data_set(m, &acked);
    // A lambda without captures can serve as a C callback, so the counter travels as user data. At
    // QoS 1 the callback runs once the broker has acknowledged the message.
    mosquitto_publish_callback_set(
        m, [](mosquitto*, void* u, int) { ++*static_cast<std::atomic<int>*>(u); });
    // Allows 1000 unacknowledged messages at a time, so seeding is not held up by a round trip for
    // each small group.
    mosquitto_max_inflight_messages_set(m, 1000);
    if (mosquitto_connect(m, "127.0.0.1", Broker().Port(), 30) != MOSQ_ERR_SUCCESS) return false;
    mosquitto_loop_start(m);
    const stationnet::Topics topics(log);
    for (int i = 1; i <= n; ++i) {
        const stationnet::ContactMessage c{
            {"keeper", static_cast<std::uint64_t>(i), 1}, false, RecordLine(i)};
        const std::string p = stationnet::Encode(c);
        // The last arguments are QoS 1 and the retain flag. A broker keeps one retained message
        // per topic, so each contact needs a topic of its own. The library copies the payload, so
        // p may end with the pass.
        mosquitto_publish(m, nullptr, topics.Contact("keeper", i).c_str(),
                          static_cast<int>(p.size()), p.data(), 1, true);
    }
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (acked < n && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Stopping the loop without force waits for its thread to end, which requires the disconnect
    // first. After that no callback can touch acked.
    mosquitto_disconnect(m);
    mosquitto_loop_stop(m, false);
    mosquitto_destroy(m);
    return acked == n;
}

// From joining with an empty log to holding the whole station log.
void BM_CatchUp(benchmark::State& state) {
    if (!Broker().Up()) return state.SkipWithError("mosquitto did not start");
    const int n = static_cast<int>(state.range(0));
    // The number in the name keeps the 10,000 and the 100,000 contacts apart on the shared broker.
    const std::string log = "CATCHUP" + std::to_string(n);
    // Done once, because the retained copies stay on the broker for each pass.
    if (!Seed(log, n)) return state.SkipWithError("seeding failed");
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ui::HeadlessApplication app;
        Station s(app, "late" + std::to_string(round++), Broker().Port());
        s.settings.Log = log;
        // The timer runs from before Start(), since joining and receiving are what is measured.
        state.ResumeTiming();
        if (!s.Start()) return state.SkipWithError("not started");
        if (!Pump(
                app, [&] { return s.net.State() == stationnet::NetState::Online; }, 120000))
            return state.SkipWithError("did not catch up");
        state.PauseTiming();
        // Being online ends the timed part, and the count then proves that the log is complete.
        if (s.log.RecordCount() != static_cast<std::size_t>(n))
            state.SkipWithError("contacts missing");
        // The timer must run again here, because the next pass begins by pausing it.
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CatchUp)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
// The large log is caught up with once, as one pass already handles 100,000 contacts.
BENCHMARK(BM_CatchUp)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
