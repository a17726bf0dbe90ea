// The station network: the log's one append path feeds it, its state goes
// to the status bar, and chat and passes reach the operator there.
#include <fmt/format.h>

#include <ctime>

#include "app/main_form.h"
#include "app/main_shell.h"
#include "app/tarvo.h"
#include "cluster/cluster_window.h"
#include "cluster/spot_line.h"
#include "contest/contest_aids.h"
#include "logbook/bands.h"
#include "radio/radio_link.h"
#include "logbook/logbook.h"
#include "stationnet/positions_form.h"
#include "stationnet/station_net.h"

void Tarvo::CreateStationNet() {
    Net = std::make_unique<stationnet::StationNet>(UI, *Log);
    // Every contact saved here, whichever way (entry, queue, import), passes AddRecord.
    Log->OnRecordAdded = [this](std::size_t i) {
        if (Net) Net->RecordAdded(i);
    };
    Log->OnReloaded = [this] {
        if (Net) Net->Reloaded();
    };
    Net->OnStateChanged = [this] { ShowNetState(); };
    Net->OnChat = [this](const stationnet::ChatLine& c) {
        if (frmPositions) frmPositions->AddChat(c);
        if (c.From != Net->Station())
            Status->Show(c.From + (c.To.empty() ? "" : " (to you)") + ": " + c.Text, 20);
    };
    frmMain->lbNet.OnClick = [this] { OpenPositions(); };
    Net->OnPass = [this](const stationnet::PassMessage& p) {
        Status->Show("Passed by " + p.From + ": " + p.Call + " on " + p.Freq + " Hz", 30);
    };
}

void Tarvo::ShowNetState() {
    if (!frmMain || !Net) return;
    frmMain->lbNet.SetCaption(Net->StateText());
    if (frmPositions && frmPositions->Visible())
        frmPositions->ShowRows(stationnet::PositionRows(
            Net->Positions(),
            [this](const std::string& s) { return Net->Rate10(s, std::time(nullptr)); }));
}

void Tarvo::OpenPositions() {
    if (!frmPositions) {
        frmPositions = std::make_unique<stationnet::TfrmPositions>(UI);
        frmPositions->OnSend = [this](const std::string& to, const std::string& text) {
            Net->SendChat(to, text);
        };
    }
    frmPositions->Show();
    ShowNetState();
}

void Tarvo::StartStationNet() {
    Net->Stop();
    Shell->LayoutStatusButtons();
    if (!Settings.Net_Enabled) {
        ShowNetState();
        return;
    }
    stationnet::NetSettings s;
    s.Broker = Settings.Net_Broker;
    s.Port = Settings.Net_Port;
    s.User = Settings.Net_User;
    s.Password = Settings.Net_Password;
    s.Tls = Settings.Net_TLS;
    s.CaFile = Settings.Net_CA_File;
    s.Station = Settings.Net_Station;
    s.Log = Settings.Net_Log;
    s.Master = Settings.Net_Master;
    if (!Net->Start(s)) {
        frmMain->lbNet.SetCaption("Net: not started");
        Status->Show("Station network not started: " + Net->LastError(), 20);
    }
}

namespace {

// A spot as the cluster writes it, in the columns its reader expects.
std::string SpotText(const cluster::Spot& s) {
    return fmt::format("DX de {:<9}{:>9}  {:<12} {:<30} {:<4}Z", s.Spotter + ":", s.Frequency,
                       s.DxCall, s.Comment.substr(0, 30), s.Time.substr(0, 4));
}

}  // namespace

void Tarvo::WireStationNet() {
    // The position with the cluster shares each of its spots; the others'
    // spots reach this position's band map (never shared again).
    auto local = Cluster->OnSpot;
    Cluster->OnSpot = [this, local](const cluster::Spot& spot, const cluster::FrequencyClass& fc) {
        if (local) local(spot, fc);
        if (Net && Net->State() == stationnet::NetState::Online) Net->ShareSpot(SpotText(spot));
    };
    Net->OnSpot = [this](const stationnet::SpotShare& shared) {
        const auto spot = cluster::ParseSpotLine(shared.Line);
        if (!spot) return;
        const cluster::FrequencyClass fc = cluster::ClassifyFrequency(spot->Frequency, false);
        const int model = static_cast<int>(Settings.RadioModel);
        Contest->AddSpot(spot->DxCall, spot->Frequency, cluster::SpotModeName(model, fc.Mode),
                         spot->Spotter + " via " + shared.From, spot->Comment);
    };
    // The others see this position's band, mode and frequency.
    RadioLinkPtr->Events().OnFrequencyChanged.Subscribe([this](const std::string&) {
        if (!Net || Net->State() == stationnet::NetState::Stopped) return;
        const long long hz = static_cast<long long>(Radio.FrequencyKHz * 1000);
        const std::string hzText = std::to_string(hz);
        Net->SetOwnActivity(std::string(logbook::BandLabel(logbook::BandIndexOfFreq(hzText))),
                            frmMain->cbMode.Text(), hzText, false);
    });
}
