/*
 * Opens an OSS or sound-server input and moves its blocks from a reader job to OnData. Open picks
 * the back end from DeviceName and reports a failure in a dialog. Start gives each reader a Run of
 * its own with a share of the device, and keeps a second share of that Run, through which Stop and
 * Running reach the reader. Stop has to come before a new reader starts or the device is let go,
 * so Start and Close both call it first.
 */
#include "waterfall/wave_in.h"

#include <atomic>
#include <cerrno>

#include <fmt/printf.h>

#include "platform/oss_input.h"
#include "platform/pulse_input.h"
#include "ui/application.h"

namespace waterfall {

// The prefix counts at position 0 only, so "pulse:mic" matches while "pulseaudio" does not.
bool IsServerDevice(const std::string& name) {
    return name == "pulse" || name.rfind("pulse:", 0) == 0;
}

// Expects a name IsServerDevice accepted and cuts the six characters of "pulse:" unchecked:
// "pulse:mic" gives "mic", "pulse" and "pulse:" give the empty string, and "/dev/dsp" would give
// "sp".
std::string ServerSource(const std::string& name) {
    return name.size() > 6 ? name.substr(6) : std::string();
}

// What one reader shares with its owner: the owner may be gone before the
// reader has noticed its end request; the reader reaches the owner only
// through the job's hand-overs, which are dropped once the run is stopped.
struct TWaveIn::Run {
    // Handed to ReadBlock so that a stop reaches the reader inside a read; the job's cancel token
    // is looked at only between reads.
    platform::StopRequest stop;
    // Written by the reader and read by Running and Open on the owner's side, hence atomic.
    std::atomic<bool> started{false}, ended{false};
    std::shared_ptr<platform::SoundInput> device;
    // A copy, so an error names the device this run read even if DeviceName has changed since.
    std::string deviceName;
    bool server = false;
};

TWaveIn::TWaveIn(ui::Application& ui, platform::JobRunner& jobs) : ui_(ui), jobs_(jobs) {}

TWaveIn::~TWaveIn() { Close(); }

// A reader that ended on an error runs until its message has been shown; one
// stopped before it started never runs.
bool TWaveIn::Running() const {
    // After Stop, a started reader still counts as running until it has left its loop and set
    // ended.
    return reader_.Pending() || (run_ && run_->started && !run_->ended);
}

void TWaveIn::ErrorMessage(const std::string& text) {
    ui_.MessageDlg(text, ui_.Title, ui::MsgType::Error, ui::mbOK);
}

bool TWaveIn::Open() {
    // Cleared first, so a failed open leaves IsOpen false and Handle 0. A reader still at work
    // keeps the old device alive through its own share.
    device_.reset();
    handle_ = 0;
    const bool ok =
        IsServerDevice(DeviceName) ? OpenServer(ServerSource(DeviceName), DeviceName) : OpenOss();
    // Only a finished run is forgotten; an unfinished one must stay within reach of Stop and
    // Running.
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
                // handle_ stays 0 on this path, which is how Start knows the input is the
                // server's. If this fails too, its error text is dropped and the dialog below
                // names the DSP device.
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
    Stop();  // one reader per run

    // Never reused: an earlier reader may still be finishing with its own Run, and its stop
    // request and flags must not mix with the new ones.
    auto run = std::make_shared<Run>();
    run->device = device_;
    run->deviceName = DeviceName;
    run->server = !handle_;
    using Block = std::array<std::uint8_t, kBlockSize>;
    // The reading lambda holds run but not this, because the TWaveIn may be destroyed while it
    // still reads.
    reader_ = jobs_.Stream<Block, std::string>(
        [run](const platform::CancelToken& cancel, platform::Emitter<Block>& emit) {
            run->started = true;
            std::string error = Read(*run, cancel, emit);
            // The reader's hold on the device ends here; the last holder closes it.
            run->device.reset();
            run->ended = true;
            return error;
        },
        [this](Block block) {
            Buffer = block;
            if (OnData) OnData(Buffer.data(), kBlockSize);
        },
        [this](std::string error) {
            if (!error.empty()) ErrorMessage(error);
        });
    run_ = std::move(run);
    ++readers_started_;
    return true;
}

std::string TWaveIn::Read(Run& run, const platform::CancelToken& cancel,
                          platform::Emitter<std::array<std::uint8_t, kBlockSize>>& emit) {
    std::array<std::uint8_t, kBlockSize> block{};
    while (!cancel.Cancelled()) {
        const platform::ReadResult r = run.device->ReadBlock(block.data(), block.size(), run.stop);
        if (r.Status == platform::ReadStatus::Stopped) break;
        if (r.Status != platform::ReadStatus::Block) {
            if (run.server)
                return fmt::sprintf("Error reading from sound input %s: %s", run.deviceName,
                                    r.Error.empty() ? "the input ended" : r.Error);
            return r.Status == platform::ReadStatus::Failed ? "Error reading from DSP device (1)"
                                                            : "Error reading from DSP device (2)";
        }
        // A refused block ends the run without an error, just as a stop does; the empty text keeps
        // the final hand-over from showing a dialog.
        if (!emit(block)) break;
    }
    return {};
}

// Does not wait for the reader, which may still be inside a read when this returns.
void TWaveIn::Stop() {
    // Blocks and an error still on their way are dropped with the job.
    reader_.Cancel();
    if (run_) run_->stop.Request();
}

// Gives up this object's share only; if the reader still holds the device, it closes when the
// reader lets go.
void TWaveIn::Close() {
    Stop();
    device_.reset();
    handle_ = 0;
}

}  // namespace waterfall
