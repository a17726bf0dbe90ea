/*
 * Turns an antenna rotator by talking to a rotctld server over TCP. A turn runs as a job that
 * connects, sends the target, checks the reply and then polls the position until it is within one
 * degree. Each polled position is emitted to update the status, and the closing Outcome goes to
 * Finish, which picks the callback to call. The worker uses only its own copies of the settings
 * and target, while turning_, position_ and job_ are left to the object's methods and the other
 * two lambdas.
 */
#include "rotator/rotator.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/tcp_socket.h"

namespace rotator {

namespace {

using Clock = std::chrono::steady_clock;

// fmod keeps the sign of its argument, so a negative remainder gets one full turn added: -90
// becomes 270, 360 becomes 0 and 725 becomes 5.
double Normalized(double az) {
    double a = std::fmod(az, 360.0);
    if (a < 0) a += 360.0;
    return a;
}

// Reads one line (without its end) within ms; nothing on a timeout or a
// closed connection.
std::optional<std::string> ReadLine(platform::TcpSocket& s, std::string& buffer, unsigned ms,
                                    const platform::CancelToken& token) {
    // One deadline covers the whole call, so a server that trickles bytes cannot extend it.
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // The caller's buffer is searched before the socket: text after the first newline stays in
        // it, so two lines that arrive together serve two calls.
        const std::size_t nl = buffer.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        if (token.Cancelled() || !s.IsOpen() || Clock::now() >= end) return std::nullopt;
        if (s.WaitReadable(50)) {
            buffer += s.ReadAvailable();
            // A line longer than any answer is no rotctld talking.
            if (buffer.size() > 4096) return std::nullopt;
        }
    }
}

bool Near(double a, double b) {
    const double d = std::fabs(Normalized(a) - Normalized(b));
    return std::min(d, 360.0 - d) < 1.0;
}

}  // namespace

std::optional<double> ParseAzimuth(const std::string& line) {
    const char* s = line.c_str();
    char* end = nullptr;
    const double v = std::strtod(s, &end);
    // strtod also accepts "nan" and "inf", hence the finite test; a reply such as "RPRT -1" starts
    // with no number and gives nothing.
    if (end == s || !std::isfinite(v)) return std::nullopt;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0') return std::nullopt;
    return v;
}

std::string AzimuthText(double azimuth) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", Normalized(azimuth));
    return buf;
}

std::string TurnCommand(double azimuth) { return "P " + AzimuthText(azimuth) + " 0\n"; }

void Rotator::Configure(const RotatorSettings& s) {
    const bool changed =
        s.Host != settings_.Host || s.Port != settings_.Port || s.Enabled != settings_.Enabled;
    // The comparison has to come before this overwrite. Changed timeouts alone do not stop a turn,
    // which goes on with its own copy.
    settings_ = s;
    if (changed) Stop();
}

void Rotator::Stop() {
    job_.Cancel();
    job_ = platform::Job();
    turning_ = false;
}

void Rotator::Turn(double azimuth) {
    if (!settings_.Enabled) {
        if (OnError) OnError("Rotator is off (Settings)");
        return;
    }
    Stop();
    const RotatorSettings s = settings_;
    const double target = Normalized(azimuth);
    turning_ = true;
    if (OnStatus) OnStatus("Rotator: turning to " + AzimuthText(target) + "\u00B0");
    job_ = jobs_.Stream<double, Outcome>(
        [s, target](const platform::CancelToken& token, platform::Emitter<double>& emit) {
            Outcome o;
            platform::TcpSocket sock;
            if (!sock.Connect(s.Host, std::to_string(s.Port), s.TimeoutMs)) {
                o.Error = "Rotator: " + sock.LastError();
                return o;
            }
            std::string buffer;
            if (!sock.Write(TurnCommand(target), s.TimeoutMs)) {
                o.Error = "Rotator: " + sock.LastError();
                return o;
            }
            const std::optional<std::string> reply = ReadLine(sock, buffer, s.TimeoutMs, token);
            if (!reply) {
                o.Error = "Rotator: no answer to the turn";
                return o;
            }
            if (*reply != "RPRT 0") {
                o.Error = "Rotator refused the turn: " + *reply;
                return o;
            }
            // The limit counts from the accepted command, so connecting does not use it up.
            const auto limit = Clock::now() + std::chrono::milliseconds(s.TurnLimitMs);
            while (!token.Cancelled()) {
                if (!sock.Write("p\n", s.TimeoutMs)) {
                    o.Error = "Rotator: " + sock.LastError();
                    return o;
                }
                // Each "p" is answered by two lines, azimuth then elevation. Both must be read, or
                // the elevation left in the buffer would pass for the next azimuth.
                const auto az = ReadLine(sock, buffer, s.TimeoutMs, token);
                const auto el = ReadLine(sock, buffer, s.TimeoutMs, token);
                const std::optional<double> pos = az ? ParseAzimuth(*az) : std::nullopt;
                if (!pos || !el) {
                    o.Error = "Rotator: no position in its answer" + (az ? ": " + *az : "");
                    return o;
                }
                if (Near(*pos, target)) {
                    o.Ok = true;
                    o.Azimuth = *pos;
                    return o;
                }
                // Leaving here, or through a cancelled loop, gives Ok false with an empty Error,
                // which Finish reports to nobody.
                if (!emit(*pos)) return o;
                if (Clock::now() >= limit) {
                    o.Error =
                        "Rotator: still at " + AzimuthText(*pos) + "\u00B0 after the turn's time";
                    return o;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(s.PollMs));
            }
            return o;
        },
        [this, target](double pos) {
            position_ = pos;
            if (OnStatus)
                OnStatus("Rotator: turning to " + AzimuthText(target) + "\u00B0, at " +
                         AzimuthText(pos) + "\u00B0");
        },
        [this, target](Outcome o) { Finish(o, target); });
}

void Rotator::Finish(const Outcome& o, double target) {
    turning_ = false;
    if (o.Ok) {
        position_ = o.Azimuth;
        if (OnStatus) OnStatus("Rotator: at " + AzimuthText(o.Azimuth) + "\u00B0");
    } else if (!o.Error.empty()) {
        if (OnError) OnError(o.Error);
    }
    (void)target;
}

}  // namespace rotator
