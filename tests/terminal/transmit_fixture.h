// The program connected to the fake radio in a chosen mode class, for the
// transmit path and the macros.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/app_fixture.h"
#include "terminal/macros.h"
#include "terminal/transmit.h"

namespace terminal_test {

class TransmitApp : public test_support::AppFixture {
protected:
    // Starts afresh with these Settings elements (a K3 and a call unless given)
    // and connects; what the connect wrote is cleared.
    void ConnectWith(const std::string& settings = {}) {
        app.reset();
        port = {};
        std::filesystem::remove_all(home.File("tarvo"));
        Start(Conf(
            "<Com_Port Value=\"COM 3\"/><Radio Value=\"Elecraft K3\"/><My_Call Value=\"AB1CD\"/>" +
            settings));
        ASSERT_TRUE(created);
        ConnectAndAnswer();
        port.Writes.clear();
    }
    // Puts the radio state into a mode class (and data sub-mode) directly.
    void Mode(int modeClass, int dataSubMode = 0) {
        app->Radio.ModeClass = static_cast<radio::ModeClass>(modeClass);
        app->Radio.DataSubMode = dataSubMode;
    }
    terminal::Transmitter& tx() { return *app->Transmitter; }
    terminal::Macros& macros() { return *app->MacroSet; }
    std::string& queue() { return app->Terminal.TxQueue; }

    // The writes that carry transmit-buffer commands, in order.
    std::vector<std::string> KyWrites() const {
        std::vector<std::string> out;
        for (const std::string& w : port.Writes)
            if (w.rfind("KY", 0) == 0 || w == "RX;" || w == "TX;") out.push_back(w);
        return out;
    }
    // Runs one tick and returns the transmit-buffer writes it made.
    std::vector<std::string> TickKy() {
        port.Writes.clear();
        Tick();
        return KyWrites();
    }
};

}  // namespace terminal_test
