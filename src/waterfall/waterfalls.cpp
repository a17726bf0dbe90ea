/*
 * Manages a CW and a PSK waterfall that draw on one shared display, and turns clicks on that
 * display into frequencies. Create builds each one separately, and one that fails stays null,
 * which the later calls check for before they act. CW settings go through a fixed table that
 * supplies the sample rate and the true centre. A click is converted by free functions that work
 * only on the state passed to them, and the resulting text goes out through the TuneRadio event.
 */
#include "waterfall/waterfalls.h"

#include <array>

#include <fmt/printf.h>

#include "platform/pulse_input.h"
#include "ui/application.h"
#include "ui/controls.h"

namespace waterfall {

namespace {

// Setting, sample rate and resulting centre. Each centre is exactly what SetCenterFrequency
// arrives at for that rate, so choosing a row brings up no message: 22050 / 689 / 4 is 8, and
// 22050 / 8 / 4 is 689 again. A new row has to keep to this.
constexpr std::array<CwCentre, 9> kCwCentres{{
    {400, 8000, 400},
    {500, 8000, 500},
    {550, 11025, 551},
    {600, 24000, 600},
    {650, 16000, 666},
    {700, 22050, 689},
    {750, 24000, 750},
    {800, 16000, 800},
    {1000, 16000, 1000},
}};

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    // Only spaces are removed, and the end is sure to be found because b was.
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

// Takes exact settings only; 560 gives nothing, not the row for 550.
std::optional<CwCentre> LookupCwCentre(int setting) {
    for (const CwCentre& c : kCwCentres)
        if (c.Setting == setting) return c;
    return std::nullopt;
}

std::vector<int> CwCentreSettings() {
    std::vector<int> v;
    for (const CwCentre& c : kCwCentres) v.push_back(c.Setting);
    return v;
}

// The offset from the middle column times a whole number of Hz per pixel. In mode 7 with width
// 200, x 110 and centre 600, that is 10 × 5 = 50 Hz. A centre under 120 divides to 0, so such CW
// clicks give no offset.
long double ClickOffsetHz(const ClickState& st, int x, int width, int cwCentre) {
    const long double d = x - width / 2;
    long double offset = 0;
    switch (st.RadioMode) {
        case 3: offset = -(d * (cwCentre / 120)); break;
        // 8 Hz per pixel is close to a bin of the PSK waterfall: 16000 Hz with decimation 4 over
        // 512 points is 7.8 Hz.
        case 7: offset = d * (cwCentre / 120); break;
        case 6: offset = st.DataSubMode == 2 ? -(d * 8) : d * 8; break;
        case 9: offset = st.DataSubMode == 3 ? -(d * 8) : d * 8; break;
        default: break;
    }
    // The K2 above 20 MHz mixes its CW and data audio the other way round.
    if (st.RadioModel == 0 && st.FrequencyKHz > 20000) offset = -offset;
    return offset;
}

std::optional<std::string> ClickTuneText(const ClickState& st, ui::MouseButton button, int x,
                                         int width, int cwCentre) {
    if (button != ui::MouseButton::Left) return std::nullopt;
    if (!((st.ModeClass == 2 && st.CwWaterfallOn) || (st.ModeClass == 3 && st.PskWaterfallOn)))
        return std::nullopt;
    const long double kHz = st.FrequencyKHz + ClickOffsetHz(st, x, width, cwCentre) / 1000;
    // In MHz with six decimals: 14050 kHz and an offset of 50 Hz give 14.050050, once the padding
    // is trimmed.
    return Trim(fmt::sprintf("%11.6Lf", kHz / 1000));
}

std::vector<std::string> ServerSoundDevices(const std::vector<std::string>& serverSources) {
    // The plain name comes first and is offered even when the server lists no sources.
    std::vector<std::string> v{"pulse"};
    for (const std::string& s : serverSources) v.push_back("pulse:" + s);
    return v;
}

std::vector<std::string> ServerSoundDevices() {
    std::vector<std::string> names;
    for (const platform::SoundSource& s : platform::ListSoundSources()) names.push_back(s.Name);
    return ServerSoundDevices(names);
}

namespace {

std::vector<std::string> WithOssPaths(const std::vector<std::string>& serverDevices) {
    std::vector<std::string> v{"/dev/dsp", "/dev/dsp1", "/dev/dsp2", "/dev/dsp3"};
    v.insert(v.end(), serverDevices.begin(), serverDevices.end());
    return v;
}

}  // namespace

std::vector<std::string> SoundDeviceChoices(const std::vector<std::string>& serverSources) {
    return WithOssPaths(ServerSoundDevices(serverSources));
}

std::vector<std::string> SoundDeviceChoices() { return WithOssPaths(ServerSoundDevices()); }

Waterfalls::Waterfalls(ui::Application& ui, platform::JobRunner& jobs, ui::Image& display,
                       Events events)
    : ui_(ui), jobs_(jobs), display_(display), events_(std::move(events)) {}

Waterfalls::~Waterfalls() { Release(); }

std::unique_ptr<TWaterfall> Waterfalls::Make(const std::string& device) {
    auto w = std::make_unique<TWaterfall>(ui_, jobs_);
    w->DeviceName = device;
    w->Image = &display_;
    // Both waterfalls share the flag, so only the first note from either is shown. The handler
    // captures this object, which owns them.
    w->OnNote = [this](const std::string& text) {
        if (server_note_said_) return;
        server_note_said_ = true;
        if (events_.ShowStatus) events_.ShowStatus(text);
    };
    return w;
}

void Waterfalls::Create(const std::string& device, int cwCentreSetting) {
    try {
        cw_ = Make(device);
        // Needs cw_ already set. An unsupported setting shows a message but does not throw, so the
        // waterfall is kept at its default rate.
        SetCWCenterFrequency(cwCentreSetting);
        cw_->Prepare();
    } catch (const std::exception&) {
        cw_.reset();
        ui_.MessageDlg("Error creating CW Waterfall", ui_.Title, ui::MsgType::Error, ui::mbOK);
    }
    try {
        psk_ = Make(device);
        // Gives decimation 4 and a centre of exactly 1000, so no message appears.
        psk_->SetSampleRate(16000, 1000);
        psk_->Prepare();
    } catch (const std::exception&) {
        // Back to null if the failure came after the assignment, so no half-prepared waterfall
        // stays in use.
        psk_.reset();
        ui_.MessageDlg("Error creating PSK Waterfall", ui_.Title, ui::MsgType::Error, ui::mbOK);
    }
}

void Waterfalls::SetCWCenterFrequency(int setting) {
    if (!cw_) return;
    const std::optional<CwCentre> c = LookupCwCentre(setting);
    if (!c) {
        ui_.MessageDlg(fmt::sprintf("CW center frequency %dHz not supported", setting), ui_.Title,
                       ui::MsgType::Error, ui::mbOK);
        return;
    }
    cw_->SetSampleRate(c->SampleRate, c->Centre);
}

// Only stores the name; a capture that is running is not restarted here.
void Waterfalls::SetDevice(const std::string& device) {
    for (TWaterfall* w : {cw_.get(), psk_.get()})
        if (w) w->DeviceName = device;
}

void Waterfalls::StartWaterfall(Kind k) {
    if (TWaterfall* w = Get(k)) w->StartWaterfall();
}

void Waterfalls::StopWaterfall(Kind k) {
    if (TWaterfall* w = Get(k)) w->StopWaterfall();
}

void Waterfalls::CloseWaterfall(Kind k) {
    if (TWaterfall* w = Get(k)) w->Close();
}

void Waterfalls::CloseRunning() {
    for (TWaterfall* w : {cw_.get(), psk_.get()}) {
        if (w && w->Running()) {
            w->Close();
            // Waits after each one actually closed, so two running waterfalls take 2000 ms and
            // none takes no time.
            ui_.Delay(1000);
        }
    }
}

void Waterfalls::Release() {
    cw_.reset();
    psk_.reset();
}

void Waterfalls::WaterfallDisplayMouseUp(const ClickState& st, ui::MouseButton button, int x) {
    // Without a CW waterfall the centre is 0, and a CW click then gives the radio's present
    // frequency unchanged.
    const int cwCentre = cw_ ? cw_->CenterFrequency : 0;
    const std::optional<std::string> mhz = ClickTuneText(st, button, x, display_.Width(), cwCentre);
    if (mhz && events_.TuneRadio) events_.TuneRadio(*mhz, -1, "");
}

}  // namespace waterfall
