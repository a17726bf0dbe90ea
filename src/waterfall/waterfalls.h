// The main window's two waterfalls: the CW one, used while the radio is in a
// CW mode, and the PSK/RTTY one for the data modes. Both draw into the same
// picture. Click to tune turns a column of that picture into a frequency.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/types.h"
#include "waterfall/waterfall.h"

namespace ui {
class Application;
class Image;
}  // namespace ui

namespace waterfall {

enum class Kind { CW, PSK };

// One row of the CW centre-frequency table.
struct CwCentre {
    int Setting;  // CW_Center_Freq
    int SampleRate;
    int Centre;  // the centre passed on
};
// The nine supported CW_Center_Freq values, or nullopt for any other value.
std::optional<CwCentre> LookupCwCentre(int setting);
// The values the settings dialog offers, in its order.
std::vector<int> CwCentreSettings();

// The radio state a click needs (the radio's numbers: RadioMode 3 CW, 7 CW
// reverse, 6 DATA, 9 DATA reverse; RadioModel 0 K2).
struct ClickState {
    int ModeClass = 0;
    int RadioMode = -1;
    int DataSubMode = 0;
    int RadioModel = -1;
    long double FrequencyKHz = 0;
    bool CwWaterfallOn = false;
    bool PskWaterfallOn = false;
};
// The offset in Hz a click at column x of a picture width wide asks for.
long double ClickOffsetHz(const ClickState& st, int x, int width, int cwCentre);
// The MHz text a click tunes to, or nullopt when the click does nothing
// (another button, or the waterfall of the current mode is off).
std::optional<std::string> ClickTuneText(const ClickState& st, ui::MouseButton button, int x,
                                         int width, int cwCentre);

// The sound server's inputs as device names: "pulse" (its default input),
// then "pulse:NAME" for each source it reports.
std::vector<std::string> ServerSoundDevices(const std::vector<std::string>& serverSources);
std::vector<std::string>
ServerSoundDevices();  // asks the server (bounded); just "pulse" without one
// The sound devices the settings dialog offers: the four OSS paths, then the
// server's inputs.
std::vector<std::string> SoundDeviceChoices(const std::vector<std::string>& serverSources);
std::vector<std::string> SoundDeviceChoices();

class Waterfalls {
public:
    struct Events {
        // Put the radio on a frequency: MHz text, mode choice, extra commands.
        std::function<void(const std::string&, int, const std::string&)> TuneRadio;
        // A note for the status line.
        std::function<void(const std::string&)> ShowStatus;
    };

    Waterfalls(ui::Application& ui, platform::JobRunner& jobs, ui::Image& display, Events events);
    ~Waterfalls();

    // Creates both instances with the device; the CW one at the CW centre
    // setting, the PSK/RTTY one at 16000 Hz and 1000 Hz. A failure is shown
    // and leaves that waterfall out.
    void Create(const std::string& device, int cwCentreSetting);
    // Selects the CW instance's rate and centre; an unsupported value is
    // shown and leaves the instance as it was.
    void SetCWCenterFrequency(int setting);
    void SetDevice(const std::string& device);

    void StartWaterfall(Kind k);
    void StopWaterfall(Kind k);
    void CloseWaterfall(Kind k);
    // At disconnect: closes each running instance and waits 1000 ms for it.
    void CloseRunning();
    void Release();

    void WaterfallDisplayMouseUp(const ClickState& st, ui::MouseButton button, int x);

    TWaterfall* CW() { return cw_.get(); }
    TWaterfall* PSK() { return psk_.get(); }

private:
    TWaterfall* Get(Kind k) { return k == Kind::CW ? cw_.get() : psk_.get(); }
    std::unique_ptr<TWaterfall> Make(const std::string& device);

    ui::Application& ui_;
    platform::JobRunner& jobs_;
    ui::Image& display_;
    Events events_;
    std::unique_ptr<TWaterfall> cw_, psk_;
    bool server_note_said_ = false;
};

}  // namespace waterfall
