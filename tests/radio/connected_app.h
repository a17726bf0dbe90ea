// The program connected to the fake radio, with settings and band data of the
// test's choosing, and the radio's "IF" reply built from its fields.
#pragma once

#include <filesystem>
#include <string>

#include "support/app_fixture.h"

namespace radio_test {

class ConnectedApp : public test_support::AppFixture {
protected:
    // Starts afresh (a new data folder) with these Settings and Band elements.
    void StartWith(const std::string& settings, const std::string& band = {}) {
        app.reset();
        port = {};
        std::filesystem::remove_all(home.File("tarvo"));
        Start(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CONFIG><Settings><Com_Port Value=\"COM "
            "3\"/>" +
            settings + "</Settings><Band>" + band + "</Band></CONFIG>\n");
    }
    // Starts and connects; what the connect wrote is cleared.
    void ConnectWith(const std::string& settings, const std::string& band = {}) {
        StartWith(settings, band);
        ConnectAndAnswer();
        port.Writes.clear();
    }
    static std::string Radio(const std::string& model) {
        return "<Radio Value=\"" + model + "\"/>";
    }
    // The radio sends a reply; the next tick reads it.
    void Feed(const std::string& reply) {
        port.Input += reply;
        Tick();
    }
    // "IF" with an 11-digit frequency, a mode number, the receive VFO and the data sub-mode.
    static std::string IfReply(const std::string& hz, int mode, int rxVfo = 0, int subMode = 0) {
        return "IF" + hz + "     +000000 000" + std::to_string(mode) + std::to_string(rxVfo) +
               "000" + std::to_string(subMode) + "1 ;";
    }
};

}  // namespace radio_test
