// Sound-card capture: TWaveIn opens the sound input named by DeviceName and
// hands it, in blocks of 1024 unsigned 8-bit samples (128 is silence), to
// OnData on the main thread. Every run is a reader job (TInputThread) of the
// job runner that streams its blocks over, one in flight at a time: the
// reader waits while the main thread has not taken the block before.
//
// DeviceName is an OSS device path ("/dev/dsp"), "pulse" (the sound server's
// default input) or "pulse:NAME" (a named source of the server). When the
// default "/dev/dsp" does not exist and a sound server answers, the server's
// default input is used instead and OnNote says so.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/job_runner.h"

namespace ui {
class Application;
}
namespace platform {
class OssCalls;
class SoundInput;
}  // namespace platform

namespace waterfall {

inline constexpr int kBlockSize = 1024;
inline constexpr char kDefaultDevice[] = "/dev/dsp";

// True for the names that select the sound server: "pulse" and "pulse:NAME".
bool IsServerDevice(const std::string& name);
// The source a server device name selects: empty for the default input.
std::string ServerSource(const std::string& name);

class TWaveIn {
public:
    TWaveIn(ui::Application& ui, platform::JobRunner& jobs);
    virtual ~TWaveIn();  // Destroy: Close, then free
    TWaveIn(const TWaveIn&) = delete;
    TWaveIn& operator=(const TWaveIn&) = delete;

    std::string DeviceName = kDefaultDevice;
    int SampleRate = 8000;
    // The block most recently handed over.
    std::array<std::uint8_t, kBlockSize> Buffer{};
    // Called on the main thread with Buffer and 1024 after each block.
    std::function<void(const std::uint8_t* buffer, int count)> OnData;
    // A note for the status line (the capture moved to the sound server).
    std::function<void(const std::string&)> OnNote;
    // The system calls of OSS capture; a test may give a fake device.
    std::shared_ptr<platform::OssCalls> Oss;

    // Opens and configures the device; false after an error message.
    bool Open();
    // Opens the device if none is open, then starts a new reader.
    bool Start();
    // Asks the current reader to end; the device stays open.
    void Stop();
    // Stop, then release the device.
    void Close();

    // Set while a reader runs; cleared when its job has ended.
    bool Running() const;
    bool IsOpen() const { return device_ != nullptr; }
    // The file descriptor of an open OSS device, 0 otherwise.
    int Handle() const { return handle_; }

    // Readers started so far (for tests: a start that gave a new reader).
    int ReadersStarted() const { return readers_started_; }

private:
    struct Run;
    // The reader: blocks until the device fails or the run is stopped; the
    // error text, or empty when stopped.
    static std::string Read(Run& run, const platform::CancelToken& cancel,
                            platform::Emitter<std::array<std::uint8_t, kBlockSize>>& emit);
    bool OpenOss();
    bool OpenServer(const std::string& source, const std::string& shownName);
    void ErrorMessage(const std::string& text);

    ui::Application& ui_;
    platform::JobRunner& jobs_;
    std::shared_ptr<platform::SoundInput> device_;
    int handle_ = 0;
    std::shared_ptr<Run> run_;
    platform::Job reader_;
    int readers_started_ = 0;
};

}  // namespace waterfall
