/*
 * Drives a terminal device through a non-blocking descriptor and turns COM names, directory
 * entries and baud numbers into what that needs. A port is opened, then configured, then read and
 * written. Hard read and write errors go through Fail, whose flag makes both return at once until
 * Close clears it; a write that runs out of time leaves only a message. The port listing scans
 * directories, asks the given check about each ttyS line and sorts the paths by natural order.
 */
#include "platform/serial_port.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <linux/serial.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

struct BaudEntry {
    int baud;
    speed_t speed;
};

// The termios constants need not equal the rates they stand for, hence the table. Configure
// refuses a rate missing here before it touches the device.
constexpr BaudEntry kBauds[] = {
    {50, B50},         {75, B75},         {110, B110},         {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},         {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},       {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400},   {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000},
};

// How long one Write may wait in all for a device that does not take bytes.
constexpr int kWriteBudgetMs = 1000;

}  // namespace

SerialPort::~SerialPort() { Close(); }

bool SerialPort::Open(const std::string& device) {
    // Closing first releases the old lock; otherwise opening the same device again would be
    // refused by this object's own lock.
    Close();
    device_ = device;
    failed_ = false;
    lastError_.clear();
    // O_NOCTTY keeps the device from becoming the program's controlling terminal. O_NONBLOCK keeps
    // the open from waiting for a carrier and makes later reads and writes return EAGAIN instead
    // of waiting.
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        lastError_ = "opening " + device + ": " + std::strerror(errno);
        return false;
    }
    // Advisory lock, so that two programs do not talk to one radio at once.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        lastError_ = "opening " + device + ": the device is in use by another program";
        ::close(fd);
        return false;
    }
    // Only a lock held elsewhere stops the open; if flock fails for another reason, the device is
    // used without a lock. fd_ is set last, so a failed open leaves the port closed.
    fd_ = fd;
    return true;
}

bool SerialPort::Configure(int baud) {
    if (fd_ < 0) {
        lastError_ = "configuring the serial port: the port is not open";
        return false;
    }
    speed_t speed = 0;
    if (!BaudToSpeed(baud, speed)) {
        lastError_ = "setting the speed of " + device_ + ": " + std::to_string(baud) +
                     " baud is not supported";
        return false;
    }
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0) {
        lastError_ = "configuring " + device_ + ": " + std::strerror(errno);
        return false;
    }
    ::cfmakeraw(&tio);
    // CSIZE is a mask of several bits, so it is cleared before CS8 is set. CLOCAL makes the line
    // work without a carrier signal.
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With VMIN 0 a terminal reads 0 bytes when nothing waits, which looks
    // like a hang-up; VMIN 1 with O_NONBLOCK gives EAGAIN instead, so 0 only
    // ever means the device has gone.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd_, TCSANOW, &tio) != 0) {
        lastError_ = "configuring " + device_ + ": " + std::strerror(errno);
        return false;
    }
    // A pseudo-terminal has no modem lines; that is not an error.
    int lines = TIOCM_RTS | TIOCM_DTR;
    (void)::ioctl(fd_, TIOCMBIC, &lines);
    return true;
}

// err is an errno value, or 0 for a hang-up that came without one. The descriptor stays open, so
// IsOpen remains true and Close is still needed.
void SerialPort::Fail(const std::string& doing, int err) {
    failed_ = true;
    lastError_ =
        doing + " " + device_ + ": " + (err != 0 ? std::strerror(err) : "the device has gone away");
}

std::string SerialPort::ReadAvailable() {
    std::string out;
    if (fd_ < 0 || failed_) return out;
    pollfd p{fd_, POLLIN, 0};
    int n = ::poll(&p, 1, 0);
    if (n < 0) {
        if (errno != EINTR) Fail("reading from", errno);
        return out;
    }
    if (n == 0) return out;
    if ((p.revents & POLLNVAL) != 0) {
        Fail("reading from", EBADF);
        return out;
    }
    char buf[4096];
    // Reads until the device has no more, in pieces of at most 4096 bytes, so 5000 waiting bytes
    // need at least two reads. Bytes gathered before an error are still returned, with the port
    // already marked failed.
    for (;;) {
        ssize_t got = ::read(fd_, buf, sizeof buf);
        if (got > 0) {
            out.append(buf, static_cast<size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // With VMIN 1 end of file means a hang-up; bytes that came before it
        // are handed over first and the next call finds the hang-up.
        if (got == 0 && !out.empty()) break;
        // EIO and ENXIO mean the device is gone.
        Fail("reading from", got == 0 ? 0 : errno);
        break;
    }
    // Catches a hang-up or line error that poll reported while read gave only EAGAIN. When bytes
    // were read, the failure is left for a later call, so the caller gets the data first.
    if (!failed_ && (p.revents & (POLLHUP | POLLERR)) != 0 && out.empty()) {
        Fail("reading from", 0);
    }
    return out;
}

void SerialPort::Write(const std::string& bytes) {
    if (fd_ < 0 || failed_ || bytes.empty()) return;
    using Clock = std::chrono::steady_clock;
    // Set once for the whole call, so partial progress does not extend it: after 700 ms of slow
    // writing, the next wait is at most 300 ms.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kWriteBudgetMs);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            Fail("writing to", errno);
            return;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            // The port is not marked failed here: the unsent rest is dropped, and the next Write
            // starts with a fresh budget. The caller can learn of it only from LastError.
            lastError_ = "writing to " + device_ + ": the device did not take the data in time";
            return;
        }
        pollfd p{fd_, POLLOUT, 0};
        int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno != EINTR) {
            Fail("writing to", errno);
            return;
        }
        if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            Fail("writing to", 0);
            return;
        }
    }
}

void SerialPort::Purge() {
    if (fd_ >= 0 && !failed_) (void)::tcflush(fd_, TCIOFLUSH);
}

void SerialPort::Close() {
    if (fd_ >= 0) {
        ::close(fd_);  // also releases the lock
        fd_ = -1;
    }
    failed_ = false;
}

// Accepts COM in capitals, optional spaces, one to six digits and trailing spaces. COM numbers
// start at 1 and ttyS numbers at 0, so COM3 gives /dev/ttyS2; COM0, COM3x and com3 come back
// unchanged.
std::string DeviceForComPort(const std::string& name) {
    if (name.size() < 4 || name.compare(0, 3, "COM") != 0) return name;
    size_t i = 3;
    while (i < name.size() && name[i] == ' ') ++i;
    if (i == name.size()) return name;
    size_t digits = i;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) ++digits;
    size_t end = digits;
    while (end < name.size() && name[end] == ' ') ++end;
    // The limit of six digits keeps the value within the range of long, so stol cannot throw.
    if (digits == i || end != name.size() || digits - i > 6) return name;
    long n = std::stol(name.substr(i));
    if (n < 1) return name;
    return "/dev/ttyS" + std::to_string(n - 1);
}

bool NaturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[j]);
        if (std::isdigit(ca) && std::isdigit(cb)) {
            size_t ia = i, jb = j;
            while (ia < a.size() && a[ia] == '0') ++ia;
            while (jb < b.size() && b[jb] == '0') ++jb;
            size_t ea = ia, eb = jb;
            while (ea < a.size() && std::isdigit(static_cast<unsigned char>(a[ea]))) ++ea;
            while (eb < b.size() && std::isdigit(static_cast<unsigned char>(b[eb]))) ++eb;
            // With leading zeros skipped, the longer run is the larger number: for ttyS2 and
            // ttyS10 the lengths 1 and 2 decide. Nothing is converted, so long runs cannot
            // overflow.
            if (ea - ia != eb - jb) return ea - ia < eb - jb;
            int c = a.compare(ia, ea - ia, b, jb, eb - jb);
            if (c != 0) return c < 0;
            i = ea;
            j = eb;
            continue;
        }
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    // At least one name is used up, and the one with less left comes first. Names that differ only
    // in leading zeros, such as tty01 and tty1, end level, so neither is less.
    return a.size() - i < b.size() - j;
}

bool UartAnswers(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    serial_struct info{};
    const bool answers = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return answers;
}

std::vector<std::string> ListSerialPorts(
    const std::string& devRoot, const std::function<bool(const std::string&)>& uartAnswers) {
    std::vector<std::string> found;
    auto scan = [&](const std::string& dir, const std::vector<std::string>& prefixes) {
        DIR* d = ::opendir(dir.c_str());
        if (d == nullptr) return;
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n == "." || n == "..") continue;
            // An empty prefix list takes every entry. Otherwise something must follow the prefix:
            // ttyUSB0 matches, ttyUSB alone does not.
            bool match = prefixes.empty();
            for (const auto& p : prefixes) {
                if (n.size() > p.size() && n.compare(0, p.size(), p) == 0) match = true;
            }
            if (!match) continue;
            std::string path = dir + "/" + n;
            struct stat st {};
            // stat follows links, so a by-id link whose target is gone is left out.
            if (::stat(path.c_str(), &st) != 0) continue;
            // The kernel makes every ttyS line it could have; only those with a
            // UART behind them are ports.
            if (n.compare(0, 4, "ttyS") == 0 && !(uartAnswers && uartAnswers(path))) continue;
            found.push_back(path);
        }
        ::closedir(d);
    };
    scan(devRoot, {"ttyS", "ttyUSB", "ttyACM"});
    scan(devRoot + "/serial/by-id", {});
    std::sort(found.begin(), found.end(), NaturalLess);
    return found;
}

bool BaudToSpeed(int baud, unsigned int& speed) {
    for (const auto& e : kBauds) {
        if (e.baud == baud) {
            speed = e.speed;
            return true;
        }
    }
    return false;
}

}  // namespace platform
