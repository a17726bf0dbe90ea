// The station network: the log's one append path feeds it, its state goes
// to the status bar, and chat and passes reach the operator there.
#include "app/main_form.h"
#include "app/main_shell.h"
#include "app/tarvo.h"
#include "logbook/logbook.h"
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
        Status->Show(c.From + (c.To.empty() ? "" : " (to you)") + ": " + c.Text, 20);
    };
    Net->OnPass = [this](const stationnet::PassMessage& p) {
        Status->Show("Passed by " + p.From + ": " + p.Call + " on " + p.Freq + " Hz", 30);
    };
}

void Tarvo::ShowNetState() {
    if (!frmMain || !Net) return;
    frmMain->lbNet.SetCaption(Net->StateText());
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
