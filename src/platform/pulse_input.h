// Capture from the desktop's sound server through its simple API, which
// PulseAudio and PipeWire's pulse server both answer: unsigned 8-bit mono at
// the wanted rate, read in whole blocks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/sound_input.h"

struct pa_simple;

namespace platform {

class PulseInput : public SoundInput {
public:
    // Connects to the server's default input when source is empty, to the
    // named source otherwise. Null on failure, with the server's reason in error.
    static std::unique_ptr<PulseInput> Open(const std::string& source, int sampleRate,
                                            std::string& error);
    ~PulseInput() override;
    PulseInput(const PulseInput&) = delete;
    PulseInput& operator=(const PulseInput&) = delete;

    // The simple API cannot end a read early: stop is seen after the block,
    // one block time at the most.
    ReadResult ReadBlock(std::uint8_t* block, std::size_t n, const StopRequest& stop) override;

private:
    explicit PulseInput(pa_simple* s) : s_(s) {}
    pa_simple* s_;
};

struct SoundSource {
    std::string Name;         // what "pulse:NAME" names
    std::string Description;  // what the server shows to people
};

// Whether a sound server answers, without starting one. Waits at most timeoutMs.
bool SoundServerAnswers(int timeoutMs = 1500);
// The server's capture sources (monitors of outputs included), in its order;
// empty when no server answers within timeoutMs. Never starts a server.
std::vector<SoundSource> ListSoundSources(int timeoutMs = 1500);

}  // namespace platform
