// The log window without the rest of the program: a main window with the
// log grid, the status line and the log menu, the logbook on a log file in a
// temporary folder, a small country list, and the editor, statistics and
// details windows on the headless backend.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../app/temp_dir.h"
#include "logwin/detail_form.h"
#include "logwin/editrec_form.h"
#include "logwin/log_window.h"
#include "logbook/logbook.h"
#include "logwin/stats_form.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/headless.h"
#include "ui/status_line.h"

namespace log_test {

// Headers padded to 26 characters, as the country file has them.
inline const char kStatsCountries[] =
    "Fed. Rep. of Germany:     14:  28:  EU:   51.00:   -10.00:    -1.0:  DL:\n"
    "    DA,DB,DC,DD,DE,DF,DG,DH,DI,DJ,DK,DL,DM,DN,DO,DP,DQ,DR;\n"
    "England:                  14:  27:  EU:   52.77:     1.47:     0.0:  G:\n"
    "    G,M;\n"
    "United States:            05:  08:  NA:   37.53:    91.67:     5.0:  K:\n"
    "    AA,K,N,W;\n"
    "Canada:                   05:  09:  NA:   44.35:    78.75:     5.0:  VE:\n"
    "    VA,VE;\n"
    "Japan:                    25:  45:  AS:   36.40:  -138.38:    -9.0:  JA:\n"
    "    JA;\n";

struct Rec {
    std::string call = {}, stamp = "20120101100000", hz = "14070000", mode = "CW";
    std::string exchRcvd = {}, grid = {}, exchSent = {}, qslRcvd = {};
};

inline std::string Line(const Rec& r) {
    logbook::TLogItems it;
    it[logbook::field::OwnCall] = "K1ZZ";
    it[logbook::field::Call] = r.call;
    it[logbook::field::QsoDateTime] = r.stamp;
    it[logbook::field::Duration] = "0";
    it[logbook::field::Freq] = r.hz;
    it[logbook::field::RxFreq] = "0";
    it[logbook::field::Mode] = r.mode;
    it[logbook::field::RstSent] = "599";
    it[logbook::field::RstRcvd] = "599";
    it[logbook::field::ExchSent] = r.exchSent;
    it[logbook::field::ExchRcvd] = r.exchRcvd;
    it[logbook::field::Grid] = r.grid;
    it[logbook::field::QslRcvd] = r.qslRcvd;
    return logbook::JoinLogItems(it);
}

class TestMain : public ui::Form {
public:
    explicit TestMain(ui::Application& app) : ui::Form(app, "frmMain", "Tarvo") {
        sgLog.SetBounds(8, 130, 608, 68);
    }
    ui::StringGrid sgLog{*this, "sgLog"};
    ui::Label StatusBar{*this, "StatusBar"};
    ui::PopupMenu LogPopupMenu{*this, "LogPopupMenu"};
};

class LogWindowTest : public ::testing::Test {
protected:
    LogWindowTest() {
        log.Countries = &countries;
        log.SetUpGrid();
        log.SetLogFileName(dir.File("tarvo.log"));
        stats.Settings = [this] { return settings; };
        editor.Settings = [this] { return settings; };
        window.Settings = [this] { return settings; };
        window.OpenUrl = [this](const std::string& url) { opened.push_back(url); };
        window.TodayUtc = [] { return std::string("20120405"); };
        window.OnExportRange = [this](const logbook::RecordRange& r) {
            exported.push_back({r.First, r.Last});
            exportedFrom.push_back(r.From);
        };
        window.OnSpot = [this](std::size_t record) { spotted.push_back(record); };
        window.OnSendEqsl = [this](std::size_t record) { eqsl.push_back(record); };
        window.ClusterConnected = [this] { return clusterConnected; };
        window.ModalDialog = [this](bool open) { modalFlags.push_back(open); };
        // As the main window forwards them.
        main.sgLog.OnClick = [this] { window.sgLogClick(); };
        main.sgLog.OnDblClick = [this] { window.sgLogDblClick(); };
        settings.My_Call = "K1ZZ";
        settings.LookupURL1 = "https://one.example/call?entry=";
        settings.LookupURL2 = "https://two.example/db/";
        settings.LookupHint1 = "Lookup call at One";
        settings.LookupHint2 = "Lookup call at Two";
    }

    // Writes the lines as the log file and loads it.
    void Load(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        dir.Write("tarvo.log", text);
        log.LoadLog();
    }
    std::string LogText() const { return dir.Read("tarvo.log"); }

    // Answers the next modal window with fn's result.
    void OnModal(std::function<ui::ModalResult(ui::Form&)> fn) { ui.OnShowModal = std::move(fn); }

    ui::HeadlessApplication ui;
    app_test::TempDir dir;
    logbook::CountryData countries{"", kStatsCountries};
    TestMain main{ui};
    ui::StatusLine status{main.StatusBar};
    logbook::Logbook log{ui, main.sgLog, status};
    logbook::TfrmEditRec editor{ui};
    logbook::TfrmDetail detail{ui};
    logbook::TfrmStats stats{ui, log, detail};
    logbook::LogWindow window{ui, log, status, main.LogPopupMenu, editor, stats};
    logbook::LogWindowSettings settings;
    bool clusterConnected = false;
    std::vector<std::string> opened;
    std::vector<std::pair<std::size_t, std::size_t>> exported;
    std::vector<std::string> exportedFrom;
    std::vector<std::size_t> spotted, eqsl;
    std::vector<bool> modalFlags;
};

}  // namespace log_test
