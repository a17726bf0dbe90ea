/*
 * Records 8-bit mono sound from a PulseAudio server, and asks the server whether it answers and
 * which sources it has. Recording uses the blocking simple API: Open makes the stream and
 * ReadBlock fills one block per call. The questions use a short-lived Probe instead, which drives
 * its own main loop on the calling thread until an answer or a deadline comes. A query must wait
 * for Ready before it uses the context.
 */
#include "platform/pulse_input.h"

#include <chrono>
#include <cstdint>

#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/simple.h>

namespace platform {

std::unique_ptr<PulseInput> PulseInput::Open(const std::string& source, int sampleRate,
                                             std::string& error) {
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_U8;
    spec.rate = static_cast<std::uint32_t>(sampleRate);
    spec.channels = 1;
    pa_buffer_attr attr{};
    // The value -1 leaves a setting to the server. Only maxlength and fragsize matter for
    // recording; the other three concern playback.
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(-1);
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = 1024;  // the server hands over a block as soon as there is one
    int err = 0;
    // A null server name means the default server, and a null source its default source, which is
    // what an empty source asks for.
    pa_simple* s =
        pa_simple_new(nullptr, "Tarvo", PA_STREAM_RECORD, source.empty() ? nullptr : source.c_str(),
                      "Waterfall", &spec, nullptr, &attr, &err);
    if (!s) {
        error = pa_strerror(err);
        return nullptr;
    }
    return std::unique_ptr<PulseInput>(new PulseInput(s));
}

PulseInput::~PulseInput() { pa_simple_free(s_); }

// pa_simple_read blocks until all n bytes are there or an error occurs. A stop request made during
// that wait is therefore seen only at the next call.
ReadResult PulseInput::ReadBlock(std::uint8_t* block, std::size_t n, const StopRequest& stop) {
    ReadResult r;
    if (stop.Requested()) {
        r.Status = ReadStatus::Stopped;
        return r;
    }
    int err = 0;
    if (pa_simple_read(s_, block, n, &err) < 0) {
        r.Status = ReadStatus::Failed;
        r.Error = pa_strerror(err);
    }
    return r;
}

namespace {

// A connection to the server on a private main loop, for short questions.
class Probe {
public:
    // The deadline is one fixed moment, so connecting and the question after it share timeoutMs.
    // If connecting takes 300 of 500 ms, 200 remain for the answer. A failed set-up leaves ctx_
    // null, which Until turns into false.
    explicit Probe(int timeoutMs)
        : loop_(pa_mainloop_new()),
          deadline_(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs)) {
        if (!loop_) return;
        ctx_ = pa_context_new(pa_mainloop_get_api(loop_), "Tarvo");
        // Asking must never start a sound server the desktop does not run.
        if (ctx_ && pa_context_connect(ctx_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            pa_context_unref(ctx_);
            ctx_ = nullptr;
        }
    }
    ~Probe() {
        // The context works through the loop's API, so it has to be released before the loop is
        // freed.
        if (ctx_) {
            pa_context_disconnect(ctx_);
            pa_context_unref(ctx_);
        }
        if (loop_) pa_mainloop_free(loop_);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    bool Ready() {
        // The wait also ends when the connection fails, rather than running to the deadline, so
        // the state is checked again afterwards. If Until returns false, that check is skipped,
        // which also protects against a null ctx_.
        return Until([this] {
                   pa_context_state_t st = pa_context_get_state(ctx_);
                   return st == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(st);
               }) &&
               pa_context_get_state(ctx_) == PA_CONTEXT_READY;
    }

    // Runs the loop until done() holds or the time is up; false on time-out.
    template <class Done>
    bool Until(Done done) {
        if (!ctx_) return false;
        // done() is tested before the clock, so an answer that has already arrived counts even
        // when the time is up.
        while (!done()) {
            auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                deadline_ - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            // One pass waits at most the remaining microseconds, 200 ms being 200000. Callbacks
            // such as OnSource run inside the dispatch step on this same thread, so what they fill
            // needs no lock.
            if (pa_mainloop_prepare(loop_, static_cast<int>(left.count())) < 0) return false;
            if (pa_mainloop_poll(loop_) < 0) return false;
            if (pa_mainloop_dispatch(loop_) < 0) return false;
        }
        return true;
    }

    pa_context* Context() { return ctx_; }

private:
    pa_mainloop* loop_;
    pa_context* ctx_ = nullptr;
    std::chrono::steady_clock::time_point deadline_;
};

// Filled by OnSource while the loop runs; done is what the waiting side watches.
struct SourceList {
    std::vector<SoundSource> sources;
    bool done = false;
};

void OnSource(pa_context*, const pa_source_info* info, int eol, void* user) {
    auto* list = static_cast<SourceList*>(user);
    // The server calls once per source with eol 0, then once more with a nonzero eol, positive at
    // the end and negative on an error. Both end the wait, and info must not be used then.
    if (eol != 0) {
        list->done = true;
        return;
    }
    if (info && info->name)
        list->sources.push_back({info->name, info->description ? info->description : ""});
}

}  // namespace

bool SoundServerAnswers(int timeoutMs) {
    Probe probe(timeoutMs);
    return probe.Ready();
}

std::vector<SoundSource> ListSoundSources(int timeoutMs) {
    Probe probe(timeoutMs);
    if (!probe.Ready()) return {};
    SourceList list;
    pa_operation* op = pa_context_get_source_info_list(probe.Context(), OnSource, &list);
    if (!op) return {};
    const bool finished = probe.Until([&] { return list.done; });
    // The callback holds a pointer to list, which is destroyed before probe because it was
    // declared later. Cancelling makes sure that no late answer is written to it.
    if (!finished) pa_operation_cancel(op);
    pa_operation_unref(op);
    // On a time-out the sources received so far are dropped, so a caller never takes a partial
    // list for a whole one.
    return finished ? list.sources : std::vector<SoundSource>{};
}

}  // namespace platform
