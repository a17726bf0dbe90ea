// A stand-in for fldigi's XML-RPC server inside the test process: answers in
// fldigi's own shapes (untyped strings, i4, six-decimal doubles, base64 text)
// and records every call, for the tests that run the poll on the virtual clock.
#pragma once

#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

#include "fldigi/xmlrpc.h"

namespace fldigi_test {

struct FakeFldigi {
    bool Running = true;
    std::string Version = "4.1.23";
    std::string Trx = "rx";
    double Frequency = 14070000.0;
    std::string Modem = "BPSK31";
    std::string Rx;               // the receive pane
    std::optional<int> RxLength;  // reported instead of Rx's size when set
    int Carrier = 1500;
    std::string LogFrequency = "14071.500";
    std::vector<std::string> Names = {"CW",     "MFSK8",   "MFSK16", "MFSK32", "BPSK31",
                                      "BPSK63", "BPSK63F", "RTTY",   "OLIVIA", "QPSK31"};
    // Every call as "method(arg,arg)", the arguments as their value text.
    std::vector<std::string> Calls;

    std::vector<std::string> CallsOf(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& c : Calls) {
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        }
        return out;
    }

    fldigi::RpcTransport Transport() {
        return [this](const std::string&, const std::string& body,
                      std::string& error) -> std::optional<std::string> {
            if (!Running) {
                error = "Couldn't connect to server";
                return std::nullopt;
            }
            return Answer(body);
        };
    }

private:
    static std::string Between(const std::string& s, const std::string& a, const std::string& b,
                               std::size_t& from) {
        const std::size_t i = s.find(a, from);
        if (i == std::string::npos) {
            from = std::string::npos;
            return {};
        }
        const std::size_t j = s.find(b, i + a.size());
        from = j == std::string::npos ? std::string::npos : j + b.size();
        return s.substr(i + a.size(), j - i - a.size());
    }
    static std::string Ok(const std::string& value) {
        return "<?xml version=\"1.0\"?>\r\n<methodResponse><params><param>\r\n\t<value>" + value +
               "</value>\r\n</param></params></methodResponse>\r\n";
    }
    static std::string Inner(const std::string& v) {
        // "<i4>8</i4>" gives "8"; "<string>x</string>" gives "x".
        const std::size_t a = v.find('>');
        const std::size_t b = v.rfind("</");
        return a == std::string::npos || b == std::string::npos ? v : v.substr(a + 1, b - a - 1);
    }

    std::string Answer(const std::string& body) {
        std::size_t at = 0;
        const std::string method = Between(body, "<methodName>", "</methodName>", at);
        std::vector<std::string> args;
        while (at != std::string::npos) {
            const std::string v = Between(body, "<param><value>", "</value></param>", at);
            if (at != std::string::npos) args.push_back(Inner(v));
        }
        std::string call = method + "(";
        for (std::size_t i = 0; i < args.size(); ++i) call += (i ? "," : "") + args[i];
        Calls.push_back(call + ")");

        auto arg = [&](std::size_t i) { return i < args.size() ? std::stoi(args[i]) : 0; };
        if (method == "fldigi.version") return Ok(Version);
        if (method == "main.get_trx_status") return Ok(Trx);
        if (method == "main.get_frequency")
            return Ok(fmt::format("<double>{:.6f}</double>", Frequency));
        if (method == "main.set_frequency") {
            const double old = Frequency;
            Frequency = std::stod(args.at(0));
            return Ok(fmt::format("<double>{:.6f}</double>", old));
        }
        if (method == "modem.get_name") return Ok(Modem);
        if (method == "modem.set_by_name") {
            const std::string& name = args.at(0);
            for (const std::string& n : Names) {
                if (n == name) {
                    Modem = name;
                    return Ok(Modem);
                }
            }
            return Ok("No such modem");
        }
        if (method == "modem.get_names") {
            std::string items;
            for (const std::string& n : Names) items += "<value>" + n + "</value>";
            return Ok("<array><data>" + items + "</data></array>");
        }
        if (method == "modem.get_carrier") return Ok(fmt::format("<i4>{}</i4>", Carrier));
        if (method == "log.get_frequency") return Ok(LogFrequency);
        if (method == "text.get_rx_length")
            return Ok(
                fmt::format("<i4>{}</i4>", RxLength ? *RxLength : static_cast<int>(Rx.size())));
        if (method == "text.get_rx") {
            const int start = arg(0), len = arg(1);
            std::string piece;
            if (start >= 0 && start < static_cast<int>(Rx.size()))
                piece = Rx.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(len));
            if (piece.empty()) piece = std::string(1, '\0');
            return Ok("<base64>" + fldigi::Base64Encode(piece) + "</base64>");
        }
        if (method == "text.clear_rx") {
            Rx.clear();
            return Ok("");
        }
        if (method == "main.tx") {
            Trx = "tx";
            return Ok("");
        }
        if (method == "main.rx" || method == "main.abort") {
            Trx = "rx";
            return Ok("");
        }
        if (method == "text.add_tx" || method == "text.clear_tx") return Ok("");
        if (method.rfind("modem.olivia.", 0) == 0) return Ok(fmt::format("<i4>{}</i4>", arg(0)));
        return "<?xml version=\"1.0\"?>\r\n<methodResponse><fault><value><struct><member><name>"
               "faultCode</name><value><i4>-1</i4></value></member><member><name>faultString"
               "</name><value>no.such.method: unknown method name</value></member></struct>"
               "</value></fault></methodResponse>\r\n";
    }
};

}  // namespace fldigi_test
