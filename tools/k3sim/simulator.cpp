#include "k3sim/simulator.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace k3sim {

namespace {

// Replies the program has not read yet are kept up to this size.
constexpr std::size_t kMaxPending = 64 * 1024;
// The longest the service thread sleeps when nothing is due.
constexpr int kMaxPollMs = 50;

}  // namespace

Simulator::Simulator(Options o) : options_(o), radio_(std::move(o), Clock::now()) {}

Simulator::~Simulator() { Stop(); }

bool Simulator::Start() {
    if (Running()) return true;
    error_.clear();
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) {
        error_ = std::string("opening a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    char name[PATH_MAX] = {};
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
        ::ptsname_r(master_, name, sizeof name) != 0) {
        error_ = std::string("preparing the pseudo-terminal: ") + std::strerror(errno);
        CloseAll();
        return false;
    }
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    termios tio{};
    if (slave_ < 0 || ::tcgetattr(slave_, &tio) != 0) {
        error_ = std::string("opening ") + name + ": " + std::strerror(errno);
        CloseAll();
        return false;
    }
    // Raw from the start: a line discipline that echoes would hand the radio
    // its own replies before the program has configured the port.
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B38400);
    ::cfsetospeed(&tio, B38400);
    if (::tcsetattr(slave_, TCSANOW, &tio) != 0 ||
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK) != 0 ||
        ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        error_ = std::string("setting up ") + name + ": " + std::strerror(errno);
        CloseAll();
        return false;
    }
    path_ = name;
    stop_ = false;
    thread_ = std::thread(&Simulator::Run, this);
    return true;
}

void Simulator::Stop() {
    if (thread_.joinable()) {
        stop_ = true;
        Wake();
        thread_.join();
    }
    CloseAll();
}

void Simulator::CloseAll() {
    // The master first: the program's side of the terminal hangs up.
    for (int* fd : {&master_, &slave_, &wake_[0], &wake_[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

void Simulator::Wake() {
    if (wake_[1] >= 0) {
        char c = 1;
        (void)!::write(wake_[1], &c, 1);
    }
}

void Simulator::Run() {
    std::string out;  // written in part, waiting for room
    bool masterBroken = false;
    while (!stop_) {
        int timeoutMs = kMaxPollMs;
        {
            std::lock_guard<std::mutex> lock(mu_);
            auto now = Clock::now();
            auto until = radio_.UntilNextEvent(now);
            if (!pending_.empty()) until = std::min(until, pending_.front().first - now);
            auto ms = std::chrono::ceil<std::chrono::milliseconds>(until).count();
            timeoutMs = static_cast<int>(std::clamp<long long>(ms, 0, kMaxPollMs));
        }
        const bool wantWrite = !out.empty();
        pollfd fds[2] = {{masterBroken ? -1 : master_,
                          static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0},
                         {wake_[0], POLLIN, 0}};
        int n = ::poll(fds, 2, timeoutMs);
        if (n < 0 && errno != EINTR) break;
        if (stop_) break;
        if (n > 0 && (fds[1].revents & POLLIN) != 0) {
            char buf[64];
            while (::read(wake_[0], buf, sizeof buf) > 0) {}
        }
        std::string in;
        if (n > 0 && (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) masterBroken = true;
        if (n > 0 && (fds[0].revents & POLLIN) != 0) {
            char buf[4096];
            ssize_t got;
            while ((got = ::read(master_, buf, sizeof buf)) > 0)
                in.append(buf, static_cast<size_t>(got));
        }
        {
            std::lock_guard<std::mutex> lock(mu_);
            auto now = Clock::now();
            if (!in.empty()) radio_.Receive(in, now);
            else radio_.Advance(now);
            std::string reply = radio_.TakeOutput();
            if (!reply.empty()) {
                pending_.emplace_back(now + std::chrono::milliseconds(options_.replyDelayMs),
                                      std::move(reply));
            }
            while (!pending_.empty() && pending_.front().first <= now) {
                out += pending_.front().second;
                pending_.pop_front();
            }
        }
        if (out.size() > kMaxPending) out.erase(0, out.size() - kMaxPending);
        while (!out.empty() && !masterBroken) {
            ssize_t w = ::write(master_, out.data(), out.size());
            if (w > 0) {
                out.erase(0, static_cast<size_t>(w));
                continue;
            }
            if (w < 0 && errno == EINTR) continue;
            if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK) masterBroken = true;
            break;
        }
    }
}

template <class F>
void Simulator::Control(F f) {
    {
        std::lock_guard<std::mutex> lock(mu_);
        radio_.Advance(Clock::now());
        f(radio_);
    }
    Wake();
}

template <class F>
auto Simulator::Read(F f) const {
    std::lock_guard<std::mutex> lock(mu_);
    return f(radio_);
}

void Simulator::SetFrequency(long long hz) {
    Control([&](Radio& r) { r.SetFrequency(hz); });
}
void Simulator::SetFrequencyB(long long hz) {
    Control([&](Radio& r) { r.SetFrequencyB(hz); });
}
void Simulator::SetMode(int mode) {
    Control([&](Radio& r) { r.SetMode(mode); });
}
void Simulator::SetDataSubMode(int subMode) {
    Control([&](Radio& r) { r.SetDataSubMode(subMode); });
}
void Simulator::SetTransmit(bool on) {
    Control([&](Radio& r) { r.SetTransmit(on); });
}
void Simulator::SetMeter(int bars) {
    Control([&](Radio& r) { r.SetMeter(bars); });
}
void Simulator::SetRit(bool on, int offsetHz) {
    Control([&](Radio& r) { r.SetRit(on, offsetHz); });
}
void Simulator::SetXit(bool on) {
    Control([&](Radio& r) { r.SetXit(on); });
}
void Simulator::SetSplit(bool on) {
    Control([&](Radio& r) { r.SetSplit(on); });
}
void Simulator::SetRxVfo(int vfo) {
    Control([&](Radio& r) { r.SetRxVfo(vfo); });
}
void Simulator::SetPower(double watts) {
    Control([&](Radio& r) { r.SetPower(watts); });
}
void Simulator::SetKeyerSpeed(int wpm) {
    Control([&](Radio& r) { r.SetKeyerSpeed(wpm); });
}
void Simulator::SetAgc(bool on, bool fast) {
    Control([&](Radio& r) { r.SetAgc(on, fast); });
}
void Simulator::SetAnnunciators(const Annunciators& a) {
    Control([&](Radio& r) { r.SetAnnunciators(a); });
}
void Simulator::SetDisplay(const std::string& text) {
    Control([&](Radio& r) { r.SetDisplay(text); });
}
void Simulator::SetPowerOn(bool on) {
    Control([&](Radio& r) { r.SetPowerOn(on); });
}
void Simulator::QueueDecodedText(const std::string& text, double pauseSeconds) {
    Control([&](Radio& r) { r.QueueDecodedText(text, pauseSeconds); });
}

std::vector<std::string> Simulator::Received() const {
    return Read([](const Radio& r) { return r.Received(); });
}
void Simulator::ClearReceived() {
    Control([](Radio& r) { r.ClearReceived(); });
}

long long Simulator::Frequency() const {
    return Read([](const Radio& r) { return r.Frequency(); });
}
long long Simulator::FrequencyB() const {
    return Read([](const Radio& r) { return r.FrequencyB(); });
}
int Simulator::Mode() const {
    return Read([](const Radio& r) { return r.Mode(); });
}
int Simulator::DataSubMode() const {
    return Read([](const Radio& r) { return r.DataSubMode(); });
}
int Simulator::AiLevel() const {
    return Read([](const Radio& r) { return r.AiLevel(); });
}
int Simulator::K2Mode() const {
    return Read([](const Radio& r) { return r.K2Mode(); });
}
int Simulator::K3Mode() const {
    return Read([](const Radio& r) { return r.K3Mode(); });
}
std::string Simulator::KyBuffer() const {
    return Read([](const Radio& r) { return r.KyBuffer(); });
}
bool Simulator::Transmitting() const {
    return Read([](const Radio& r) { return r.Transmitting(); });
}
bool Simulator::PoweredOn() const {
    return Read([](const Radio& r) { return r.PoweredOn(); });
}
int Simulator::RxVfo() const {
    return Read([](const Radio& r) { return r.RxVfo(); });
}
bool Simulator::Split() const {
    return Read([](const Radio& r) { return r.Split(); });
}
double Simulator::PowerWatts() const {
    return Read([](const Radio& r) { return r.PowerWatts(); });
}
int Simulator::KeyerSpeed() const {
    return Read([](const Radio& r) { return r.KeyerSpeed(); });
}
int Simulator::LastSwitchTap() const {
    return Read([](const Radio& r) { return r.LastSwitchTap(); });
}
std::size_t Simulator::DecodedWaiting() const {
    return Read([](const Radio& r) { return r.DecodedWaiting(); });
}
bool Simulator::ScriptDone() const {
    return Read([](const Radio& r) { return r.ScriptDone(); });
}

}  // namespace k3sim
