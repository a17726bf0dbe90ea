// A serial port that records what the program writes and hands it scripted input.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/serial_port.h"

namespace test_support {

struct FakePortLog {
    bool OpenSucceeds = true;
    std::vector<std::string> Writes;  // one entry per Write call
    std::string Input;                // handed out by the next read
    std::string OpenedDevice;
    int ConfiguredBaud = 0;
    int Purges = 0;
    bool Open = false;
    std::string AllWritten() const {
        std::string s;
        for (const auto& w : Writes) s += w;
        return s;
    }
};

class FakeSerialPort : public platform::SerialPort {
public:
    explicit FakeSerialPort(FakePortLog& log) : log_(log) {}
    bool Open(const std::string& device) override {
        log_.OpenedDevice = device;
        log_.Open = log_.OpenSucceeds;
        return log_.Open;
    }
    bool Configure(int baud) override {
        log_.ConfiguredBaud = baud;
        return true;
    }
    std::string ReadAvailable() override {
        std::string s;
        s.swap(log_.Input);
        return s;
    }
    void Write(const std::string& bytes) override { log_.Writes.push_back(bytes); }
    void Purge() override { ++log_.Purges; }
    void Close() override { log_.Open = false; }
    bool IsOpen() const override { return log_.Open; }
    bool Failed() const override { return false; }

private:
    FakePortLog& log_;
};

}  // namespace test_support
