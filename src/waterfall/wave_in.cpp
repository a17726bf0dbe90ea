/*
 * Captures sound on a detached reader thread and delivers it block by block on the main thread.
 * Start opens the device if needed and gives each reader a Run of its own; the reader loops
 * between ReadBlock and HandOver, which queues the delivery and waits for it. Stop, Close and the
 * destructor only ask the reader to end and never wait, so the Run and the device are shared and
 * live until their last holder lets go. These methods belong on the main thread, because the stop
 * flag protects the owner only if it changes there.
 */
#include "waterfall/wave_in.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <pthread.h>

#include <fmt/printf.h>

#include "platform/oss_input.h"
#include "platform/pulse_input.h"
#include "ui/application.h"

namespace waterfall {

bool IsServerDevice(const std::string& name) {
    return name == "pulse" || name.rfind("pulse:", 0) == 0;
}

// Expects a name that IsServerDevice accepts and cuts the six characters of "pulse:". Both "pulse"
// and "pulse:" give the empty string.
std::string ServerSource(const std::string& name) {
    return name.size() > 6 ? name.substr(6) : std::string();
}

// What one reader shares with its owner. The owner may be gone before the
// reader has noticed its end request, so the reader reaches the owner only
// through hand-overs that run on the main thread while `stopped` is clear;
// `stopped` is only ever set on the main thread.
struct TWaveIn::Run {
    platform::StopRequest stop;
    // Atomic because the reader sets it and Running reads it without taking mu.
    std::atomic<bool> ended{false};
    std::mutex mu;
    std::condition_variable cv;
    bool stopped = false;
    bool delivered = false;
    TWaveIn* owner = nullptr;
    ui::Application* ui = nullptr;
    // The reader's own share, so that Close on the owner cannot destroy the device during a
    // ReadBlock.
    std::shared_ptr<platform::SoundInput> device;
    std::string deviceName;
    bool server = false;

    // The reader can be waiting in two places: the notification wakes it in HandOver, the stop
    // request reaches it in ReadBlock. Setting the flag under mu keeps a reader about to wait from
    // missing it. Repeated calls do no harm.
    void RequestStop() {
        {
            std::lock_guard<std::mutex> lock(mu);
            stopped = true;
        }
        cv.notify_all();
        stop.Request();
    }

    // Runs fn on the main thread and waits until it has run, or until the
    // reader is asked to end (then fn is skipped if it has not run yet).
    // False when the reader is to end.
    bool HandOver(std::function<void()> fn, const std::shared_ptr<Run>& self) {
        std::unique_lock<std::mutex> lock(mu);
        if (stopped) return false;
        delivered = false;
        // The lock is held here and the queued function takes it too, so QueueAsync must not run
        // the function within this call. The captured self keeps the Run alive while the function
        // is queued.
        ui->QueueAsync([self, fn = std::move(fn)] {
            bool skip;
            {
                std::lock_guard<std::mutex> l(self->mu);
                skip = self->stopped;
            }
            // Runs without the lock, because OnData may call Stop, which takes it. The flag cannot
            // change between the check and the call, as both it and this function belong to the
            // main thread.
            if (!skip) fn();
            {
                std::lock_guard<std::mutex> l(self->mu);
                self->delivered = true;
            }
            self->cv.notify_all();
        });
        cv.wait(lock, [this] { return delivered || stopped; });
        return !stopped;
    }
};

TWaveIn::TWaveIn(ui::Application& ui) : ui_(ui) {}

// The reader may outlive this object, but once Close has set the stop flag no hand-over touches
// the owner again.
TWaveIn::~TWaveIn() { Close(); }

bool TWaveIn::Running() const { return run_ && !run_->ended; }

void TWaveIn::ErrorMessage(const std::string& text) {
    ui_.MessageDlg(text, ui_.Title, ui::MsgType::Error, ui::mbOK);
}

// The old device is let go before the new one is opened. A reader still running keeps its own
// share of it.
bool TWaveIn::Open() {
    device_.reset();
    handle_ = 0;
    const bool ok =
        IsServerDevice(DeviceName) ? OpenServer(ServerSource(DeviceName), DeviceName) : OpenOss();
    if (ok && run_ && run_->ended) run_.reset();
    return ok;
}

bool TWaveIn::OpenOss() {
    auto dev = std::make_shared<platform::OssInput>(Oss);
    const platform::OssOpenResult r = dev->Open(DeviceName, SampleRate);
    switch (r.Failed) {
        case platform::OssStep::None:
            device_ = dev;
            handle_ = dev->Handle();
            return true;
        case platform::OssStep::Open:
            // Desktops without OSS emulation have no /dev/dsp; their sound server
            // serves instead when the operator kept the default device.
            if (DeviceName == kDefaultDevice && r.Errno == ENOENT &&
                platform::SoundServerAnswers()) {
                std::string error;
                // Reached only for the default name, a missing path and an answering server.
                // handle_ stays 0, which marks the capture as a server one. If this open fails
                // too, its error text is dropped and the OSS message below is shown.
                if (auto in = platform::PulseInput::Open("", SampleRate, error)) {
                    device_ = std::move(in);
                    if (OnNote)
                        OnNote(std::string("No ") + kDefaultDevice +
                               ": the waterfall captures from the sound server's default input");
                    return true;
                }
            }
            ErrorMessage(fmt::sprintf("Cannot open DSP device %s", DeviceName));
            break;
        case platform::OssStep::Lock:
            ErrorMessage(
                fmt::sprintf("Lock %s: Device is locked by pid %d", DeviceName, r.LockHolder));
            break;
        case platform::OssStep::Fragment:
            ErrorMessage("Failed to set DSP fragment size (1)");
            break;
        case platform::OssStep::FormatFailed:
            ErrorMessage("Failed to set DSP format: AFMT_U8 (1)");
            break;
        case platform::OssStep::FormatOther:
            ErrorMessage("Failed to set DSP format: AFMT_U8 (2)");
            break;
        case platform::OssStep::Channels:
            ErrorMessage(fmt::sprintf("Failed to set DSP channels: %d", 1));
            break;
        case platform::OssStep::SpeedFailed:
            ErrorMessage(fmt::sprintf("Failed to set DSP speed: %d (1)", SampleRate));
            break;
        case platform::OssStep::SpeedOther:
            ErrorMessage(fmt::sprintf("Failed to set DSP speed: %d (2)", SampleRate));
            break;
    }
    return false;
}

// The source may be empty for the default input, so the message uses the full device name instead.
bool TWaveIn::OpenServer(const std::string& source, const std::string& shownName) {
    std::string error;
    auto in = platform::PulseInput::Open(source, SampleRate, error);
    if (!in) {
        ErrorMessage(fmt::sprintf("Cannot open sound input %s: %s", shownName, error));
        return false;
    }
    device_ = std::move(in);
    return true;
}

bool TWaveIn::Start() {
    if (!device_ && !Open()) return false;
    // The earlier reader is not waited for, so two may exist for a moment. Each has its own Run,
    // and blocks from the old one are skipped.
    if (run_) run_->RequestStop();  // one reader per run

    auto run = std::make_shared<Run>();
    run->owner = this;
    run->ui = &ui_;
    run->device = device_;
    run->deviceName = DeviceName;
    run->server = !handle_;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 4u << 20);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    // The thread takes a single pointer, so a shared reference travels on the heap. ReaderMain
    // deletes it; if no thread starts, it is deleted here.
    auto* arg = new std::shared_ptr<Run>(run);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, &TWaveIn::ReaderMain, arg);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete arg;
        ErrorMessage("Cannot start the sound-card reader");
        return false;
    }
    run_ = std::move(run);
    ++readers_started_;
    return true;
}

void* TWaveIn::ReaderMain(void* arg) {
    std::shared_ptr<Run> run = std::move(*static_cast<std::shared_ptr<Run>*>(arg));
    delete static_cast<std::shared_ptr<Run>*>(arg);

    std::array<std::uint8_t, kBlockSize> block{};
    for (;;) {
        const platform::ReadResult r =
            run->device->ReadBlock(block.data(), block.size(), run->stop);
        if (r.Status == platform::ReadStatus::Stopped) break;
        if (r.Status != platform::ReadStatus::Block) {
            std::string text;
            if (run->server)
                text = fmt::sprintf("Error reading from sound input %s: %s", run->deviceName,
                                    r.Error.empty() ? "the input ended" : r.Error);
            else
                text = r.Status == platform::ReadStatus::Failed
                           ? "Error reading from DSP device (1)"
                           : "Error reading from DSP device (2)";
            // The message goes through HandOver so that the dialog opens on the main thread, and
            // not at all if the owner has already asked the reader to end.
            Run* self = run.get();
            run->HandOver([self, text] { self->owner->ErrorMessage(text); }, run);
            break;
        }
        Run* self = run.get();
        const bool more = run->HandOver(
            [self, &block] {
                TWaveIn& owner = *self->owner;
                // The copy must come before OnData. block lives on the reader's stack, and if
                // OnData calls Stop the reader may leave while OnData is still running; from here
                // on only the owner's Buffer is used.
                owner.Buffer = block;
                if (owner.OnData) owner.OnData(owner.Buffer.data(), kBlockSize);
            },
            run);
        if (!more) break;
    }
    // The reader's hold on the device ends here; the last holder closes it.
    run->device.reset();
    // Set after the device is let go, so once Running turns false this reader no longer holds it.
    run->ended = true;
    return nullptr;
}

// run_ is kept, so Running stays true until the thread has really ended.
void TWaveIn::Stop() {
    if (run_) run_->RequestStop();
}

// Gives up only the owner's share; if a reader still holds the device, it closes when that reader
// ends. Calling this with nothing open is harmless.
void TWaveIn::Close() {
    Stop();
    device_.reset();
    handle_ = 0;
}

}  // namespace waterfall
