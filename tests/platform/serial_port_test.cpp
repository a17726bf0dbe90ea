#include "platform/serial_port.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "k3sim/sim_link.h"
#include "k3sim/simulator.h"

namespace {

using namespace std::chrono_literals;
using k3sim_test::ReadUntil;
using platform::SerialPort;

TEST(SerialPortTest, DeviceForComPortMapsComNamesOnly) {
    const struct {
        const char* name;
        const char* device;
    } cases[] = {
        {"COM 2", "/dev/ttyS1"},    {"COM2", "/dev/ttyS1"},   {"COM1", "/dev/ttyS0"},
        {"COM  12", "/dev/ttyS11"}, {"COM 3 ", "/dev/ttyS2"}, {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"COM0", "COM0"},           {"COM", "COM"},           {"COMx", "COMx"},
        {"COM2a", "COM2a"},         {"com2", "com2"},         {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::DeviceForComPort(c.name), c.device) << "\"" << c.name << "\"";
    }
}

TEST(SerialPortTest, OpeningAMissingDeviceFailsWithContext) {
    SerialPort port;
    EXPECT_FALSE(port.Open("/nonexistent/ttyS1"));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.LastError(), "opening /nonexistent/ttyS1: No such file or directory");
    EXPECT_FALSE(port.Configure(38400));
    EXPECT_EQ(port.ReadAvailable(), "");
    port.Write("PS;");  // no crash, nothing to do
}

TEST(SerialPortTest, ConfigureAcceptsTheUsualSpeedsAndRejectsOthers) {
    k3sim::Simulator sim;
    ASSERT_TRUE(sim.Start()) << sim.LastError();
    SerialPort port;
    ASSERT_TRUE(port.Open(sim.DevicePath())) << port.LastError();
    for (int baud : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400}) {
        EXPECT_TRUE(port.Configure(baud)) << baud << ": " << port.LastError();
    }
    EXPECT_FALSE(port.Configure(12345));
    EXPECT_NE(port.LastError().find("12345 baud is not supported"), std::string::npos)
        << port.LastError();

    // Raw 8N1 without flow control, the speed as asked.
    ASSERT_TRUE(port.Configure(38400));
    termios tio{};
    int fd = ::open(sim.DevicePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::tcgetattr(fd, &tio), 0);
    ::close(fd);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_NE(tio.c_cflag & CLOCAL, 0u);
    EXPECT_NE(tio.c_cflag & CREAD, 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B38400));
}

TEST(SerialPortTest, TalksToTheSimulatedRadio) {
    k3sim::Simulator sim;
    ASSERT_TRUE(sim.Start()) << sim.LastError();
    SerialPort port;
    ASSERT_TRUE(port.Open(sim.DevicePath())) << port.LastError();
    ASSERT_TRUE(port.Configure(38400));
    EXPECT_EQ(port.ReadAvailable(), "");  // nothing waiting, and no wait for it
    port.Write("PS;");
    EXPECT_EQ(ReadUntil(port, [](const std::string& s) { return s == "PS1;"; }), "PS1;");
    EXPECT_FALSE(port.Failed());

    // One program at a time on a port.
    SerialPort other;
    EXPECT_FALSE(other.Open(sim.DevicePath()));
    EXPECT_EQ(other.LastError(),
              "opening " + sim.DevicePath() + ": the device is in use by another program");

    // Closing and opening again, as a disconnect and a new connect do.
    port.Close();
    ASSERT_TRUE(port.Open(sim.DevicePath())) << port.LastError();
    ASSERT_TRUE(port.Configure(38400));
    port.Write("PS;");
    EXPECT_EQ(ReadUntil(port, [](const std::string& s) { return s == "PS1;"; }), "PS1;");
}

TEST(SerialPortTest, ARadioThatGoesAwayFailsThePortUntilItIsReopened) {
    auto sim = std::make_unique<k3sim::Simulator>();
    ASSERT_TRUE(sim->Start()) << sim->LastError();
    SerialPort port;
    ASSERT_TRUE(port.Open(sim->DevicePath())) << port.LastError();
    ASSERT_TRUE(port.Configure(38400));
    sim->Stop();  // the far end of the terminal closes, like a pulled adapter

    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (!port.Failed() && std::chrono::steady_clock::now() < deadline) {
        EXPECT_EQ(port.ReadAvailable(), "");
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(port.Failed());
    EXPECT_NE(port.LastError().find(sim->DevicePath()), std::string::npos) << port.LastError();
    EXPECT_TRUE(port.IsOpen());

    // A failed port costs nothing: no waiting, no retries.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(port.ReadAvailable(), "");
        port.Write("BG;");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);

    port.Close();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.Failed());

    k3sim::Simulator next;
    ASSERT_TRUE(next.Start()) << next.LastError();
    ASSERT_TRUE(port.Open(next.DevicePath())) << port.LastError();
    ASSERT_TRUE(port.Configure(38400));
    port.Write("PS;");
    EXPECT_EQ(ReadUntil(port, [](const std::string& s) { return s == "PS1;"; }), "PS1;");
}

// A terminal pair whose far end nobody serves.
struct BarePty {
    int master = -1;
    std::string path;
    BarePty() {
        int slave = -1;
        char name[128] = {};
        termios raw{};
        ::cfmakeraw(&raw);
        if (::openpty(&master, &slave, name, &raw, nullptr) == 0) {
            path = name;
            ::close(slave);
        }
    }
    ~BarePty() {
        if (master >= 0) ::close(master);
    }
};

TEST(SerialPortTest, PurgeDropsWhatIsWaiting) {
    BarePty pty;
    ASSERT_FALSE(pty.path.empty());
    SerialPort port;
    ASSERT_TRUE(port.Open(pty.path)) << port.LastError();
    ASSERT_TRUE(port.Configure(38400));
    ASSERT_EQ(::write(pty.master, "BG05;", 5), 5);
    int fd = ::open(pty.path.c_str(), O_RDONLY | O_NOCTTY);  // to see when the bytes have arrived
    ASSERT_GE(fd, 0);
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    ::close(fd);
    port.Purge();
    EXPECT_EQ(port.ReadAvailable(), "");
}

TEST(SerialPortTest, AWriteToADeviceThatTakesNothingGivesUpAfterAboutASecond) {
    BarePty pty;
    ASSERT_FALSE(pty.path.empty());
    SerialPort port;
    ASSERT_TRUE(port.Open(pty.path)) << port.LastError();
    ASSERT_TRUE(port.Configure(38400));
    const auto start = std::chrono::steady_clock::now();
    port.Write(std::string(1 << 20, 'x'));  // far more than the terminal buffers
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 900ms);
    EXPECT_LT(took, 3s);
    EXPECT_NE(port.LastError().find("did not take the data in time"), std::string::npos)
        << port.LastError();
}

TEST(SerialPortTest, ListsSerialPortsInNaturalOrder) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("serial_list_" + std::to_string(::getpid()));
    fs::create_directories(root / "serial" / "by-id");
    for (const char* n : {"ttyS10", "ttyS2", "ttyS0", "ttyUSB1", "ttyACM0", "tty0", "console",
                          "ttyS", "serial/by-id/usb-FTDI_FT232R-if00-port0"}) {
        std::ofstream(root / n).put('\0');
    }
    const std::string r = root.string();
    const auto allAnswer = [](const std::string&) { return true; };
    EXPECT_EQ(
        platform::ListSerialPorts(r, allAnswer),
        (std::vector<std::string>{r + "/serial/by-id/usb-FTDI_FT232R-if00-port0", r + "/ttyACM0",
                                  r + "/ttyS0", r + "/ttyS2", r + "/ttyS10", r + "/ttyUSB1"}));
    // Only the ttyS lines with hardware behind them; the others are listed as found.
    const auto onlyS2 = [&](const std::string& d) { return d == r + "/ttyS2"; };
    EXPECT_EQ(platform::ListSerialPorts(r, onlyS2),
              (std::vector<std::string>{r + "/serial/by-id/usb-FTDI_FT232R-if00-port0",
                                        r + "/ttyACM0", r + "/ttyS2", r + "/ttyUSB1"}));
    // Plain files answer no serial line request, so the real probe drops them.
    EXPECT_EQ(platform::ListSerialPorts(r),
              (std::vector<std::string>{r + "/serial/by-id/usb-FTDI_FT232R-if00-port0",
                                        r + "/ttyACM0", r + "/ttyUSB1"}));
    fs::remove_all(root);
    EXPECT_TRUE(platform::ListSerialPorts(r, allAnswer).empty());
}

TEST(SerialPortTest, OnlyALineWithAUartBehindItAnswers) {
    BarePty pty;
    ASSERT_FALSE(pty.path.empty());
    EXPECT_FALSE(platform::UartAnswers(pty.path));  // a terminal, but no serial line
    EXPECT_FALSE(platform::UartAnswers("/nonexistent/ttyS0"));
    const std::string file =
        (std::filesystem::temp_directory_path() / ("uart_probe_" + std::to_string(::getpid())))
            .string();
    std::ofstream(file).put('\0');
    EXPECT_FALSE(platform::UartAnswers(file));
    std::filesystem::remove(file);
}

TEST(SerialPortTest, NaturalOrderComparesNumbersByValue) {
    EXPECT_TRUE(platform::NaturalLess("ttyS2", "ttyS10"));
    EXPECT_FALSE(platform::NaturalLess("ttyS10", "ttyS2"));
    EXPECT_TRUE(platform::NaturalLess("ttyS9", "ttyUSB0"));
    EXPECT_TRUE(platform::NaturalLess("ttyUSB", "ttyUSB0"));
    EXPECT_FALSE(platform::NaturalLess("ttyS1", "ttyS1"));
    EXPECT_TRUE(platform::NaturalLess("a1b2", "a1b10"));
}

}  // namespace
