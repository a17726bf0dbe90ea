// The whole program on the headless backend, with its data folder under a
// temporary home and, unless a test says otherwise, a fake serial port.
#pragma once

#include <atomic>
#include <filesystem>
#include <unistd.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_form.h"
#include "app/main_shell.h"
#include "app/tarvo.h"
#include "entry/log_entry_queue.h"
#include "fake_serial_port.h"
#include "radio/radio_link.h"
#include "simulate/k3sim_radio.h"
#include "ui/headless.h"
#include "../app/temp_dir.h"

namespace test_support {

class AppFixture : public ::testing::Test {
protected:
    // Builds the program; conf, when given, is written as the configuration file first.
    void Start(const std::string& conf = {}, std::vector<std::string> words = {}) {
        if (!conf.empty()) {
            std::filesystem::create_directories(home.File("tarvo"));
            home.Write("tarvo/tarvo.conf", conf);
        }
        StartArgs args;
        args.Words = std::move(words);
        const std::string h = home.Folder();
        args.GetEnv = [h, this](const std::string& name) -> std::string {
            if (name == "HOME") return h.substr(0, h.size() - 1);
            auto it = env.find(name);
            return it == env.end() ? std::string() : it->second;
        };
        args.ExePath = programDir.File("tarvo");
        if (useFakePort) args.MakePort = [this] { return std::make_unique<FakeSerialPort>(port); };
        args.LogEntryQueueKey = queueKey;
        args.MakeSimulator = simulate::MakeDemoRadio;
        args.FldigiTransport = fldigiTransport;
        app = std::make_unique<Tarvo>(ui, std::move(args));
        created = app->Create();
        if (created) main().Show();
    }

    // A configuration file holding the given Settings elements.
    static std::string Conf(const std::string& settings) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CONFIG><Settings>" + settings +
               "</Settings></CONFIG>\n";
    }

    TfrmMain& main() { return *app->frmMain; }
    radio::RadioLink& link() { return *app->RadioLinkPtr; }
    // The simulated radio of a run started with --simulate.
    k3sim::Simulator& sim() { return static_cast<simulate::K3simRadio&>(*app->Sim).Sim; }
    void Tick(int n = 1) { ui.Advance(500u * static_cast<unsigned>(n)); }

    // Connects to the fake radio and lets it answer "PS".
    void ConnectAndAnswer() {
        link().btnConnectClick();
        port.Input += "PS1;";
        Tick();
    }

    void TearDown() override { app.reset(); }
    // Here rather than in TearDown, which tests may replace.
    ~AppFixture() override { logbook::RemoveQueue(queueKey); }

    // A log-entry queue of this test's own, so that parallel runs never meet.
    static int NewQueueKey() {
        static std::atomic<int> next{0};
        return 0x5A000000 | ((::getpid() & 0xFFFF) << 8) | (next++ & 0xFF);
    }

    app_test::TempDir home;
    app_test::TempDir programDir;
    std::map<std::string, std::string> env;
    ui::HeadlessApplication ui;
    FakePortLog port;
    bool useFakePort = true;
    // Empty: fldigi is reached over HTTP on 127.0.0.1 at the port of Fldigi_Port.
    fldigi::RpcTransport fldigiTransport;
    std::unique_ptr<Tarvo> app;
    bool created = false;
    int queueKey = NewQueueKey();
};

}  // namespace test_support
