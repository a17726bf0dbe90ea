#include "rigserver/rigctl_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>

namespace rigserver {

namespace {

struct Def {
    char Short;  // 0: long name only
    const char* Long;
    bool Set;    // answered with the return code alone
    bool Radio;  // sends to the radio (a VFO choice is the client's own)
};

constexpr Def kCommands[] = {
    {'f', "get_freq", false, false},      {'F', "set_freq", true, true},
    {'m', "get_mode", false, false},      {'M', "set_mode", true, true},
    {'v', "get_vfo", false, false},       {'V', "set_vfo", true, false},
    {'s', "get_split_vfo", false, false}, {'S', "set_split_vfo", true, true},
    {'t', "get_ptt", false, false},       {'T', "set_ptt", true, true},
    {'l', "get_level", false, false},     {'_', "get_info", false, false},
    {'q', "quit", false, false},          {'Q', "quit", false, false},
    {0, "chk_vfo", false, false},         {0, "dump_state", false, false},
    {0, "get_powerstat", false, false},   {0, "get_lock_mode", false, false},
};

const Def* FindShort(char c) {
    for (const Def& d : kCommands)
        if (d.Short == c) return &d;
    return nullptr;
}

const Def* FindLong(std::string_view name) {
    for (const Def& d : kCommands)
        if (name == d.Long) return &d;
    return nullptr;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::vector<std::string> Words(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsBlank(s[i])) ++i;
        size_t j = i;
        while (j < s.size() && !IsBlank(s[j])) ++j;
        if (j > i) out.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

bool K3Family(int model) { return model != 0; }

// The answer of one command: values with their labels, or an error code.
struct Answer {
    int Code = kOk;
    std::vector<std::pair<std::string, std::string>> Values;  // label, value
    std::string Raw;  // a block answered as it is (dump_state, chk_vfo)
};

Answer Error(int code) {
    Answer a;
    a.Code = code;
    return a;
}

Answer Value(const char* label, std::string v) {
    Answer a;
    a.Values.emplace_back(label, std::move(v));
    return a;
}

std::string VfoName(int vfo) { return vfo == 1 ? "VFOB" : "VFOA"; }

// Frequency in Hz from the radio's 11-digit text; 0 when unknown.
long long FrequencyHz(const radio::RadioState& s) {
    if (s.FrequencyText.empty()) return 0;
    long long hz = 0;
    for (char c : s.FrequencyText) {
        if (c < '0' || c > '9') return 0;
        hz = hz * 10 + (c - '0');
    }
    return hz;
}

struct ModeCommand {
    const char* Name;
    const char* K3;  // empty: the K3 family has no such mode
    const char* K2;  // empty: the K2 has no such mode
};

// MD6 with DT2 is RTTY, MD6 with DT0 is PKTUSB. ModeName reads the same pairs backwards, so a
// change here needs its match there, and an empty K2 text must agree with the K2 mode mask in
// DumpState.
constexpr ModeCommand kModes[] = {
    {"LSB", "MD1;", "MD1;"},      {"USB", "MD2;", "MD2;"},
    {"CW", "MD3;", "MD3;"},       {"CWR", "MD7;", "MD7;"},
    {"FM", "MD4;", ""},           {"AM", "MD5;", ""},
    {"RTTY", "MD6;DT2;", "MD6;"}, {"RTTYR", "MD9;DT2;", "MD9;"},
    {"PKTUSB", "MD6;DT0;", ""},   {"PKTLSB", "MD9;DT0;", ""},
};

Answer SetMode(const Command& cmd, Rig& rig) {
    if (cmd.Args.empty()) return Error(kInvalid);
    const ModeCommand* m = nullptr;
    for (const ModeCommand& c : kModes)
        if (cmd.Args[0] == c.Name) m = &c;
    if (!m) return Error(kInvalid);
    // A width of 2700 is sent as BW0270; 30 becomes 3, is raised to the lower limit and goes out
    // as BW0005. On a K2 the width is checked but not sent.
    long passband = 0;
    if (cmd.Args.size() > 1) {
        char* end = nullptr;
        passband = std::strtol(cmd.Args[1].c_str(), &end, 10);
        if (end == cmd.Args[1].c_str() || *end) return Error(kInvalid);
    }
    if (!rig.Connected()) return Error(kIoError);
    const bool k3 = K3Family(rig.Model());
    std::string cat = k3 ? m->K3 : m->K2;
    if (cat.empty()) return Error(kNotAvailable);
    // The K3 family sets its filter in 10 Hz steps from 50 Hz to 4 kHz; 0
    // and -1 leave the filter as it is.
    if (k3 && passband > 0) cat += fmt::format("BW{:04d};", std::clamp(passband / 10, 5L, 400L));
    rig.Send(cat);
    return {};
}

// The session's VFO is the radio's receive VFO, whose frequency the program knows.
bool OnReceiveVfo(const Session& session, const radio::RadioState& st) {
    return session.Vfo < 0 || session.Vfo == std::max(st.RxVfo, 0);
}

// A fraction is rounded: 14074000.6 goes out as FA00014074001; when the session is on the receive
// VFO. The upper bound keeps the value within the command's 11 digits. strtod must consume the
// whole word, so "14MHz" is invalid rather than 14 Hz.
Answer SetFreq(const Command& cmd, Rig& rig, const Session& session) {
    if (cmd.Args.empty()) return Error(kInvalid);
    char* end = nullptr;
    const double hz = std::strtod(cmd.Args[0].c_str(), &end);
    if (end == cmd.Args[0].c_str() || *end || !std::isfinite(hz) || hz < 1 || hz > 99999999999.0)
        return Error(kInvalid);
    if (!rig.Connected()) return Error(kIoError);
    // "FA" is the receive VFO's command on this link, "FB" the other one's.
    rig.Send(fmt::format("{}{:011d};", OnReceiveVfo(session, rig.State()) ? "FA" : "FB",
                         std::llround(hz)));
    return {};
}

// Values 1 to 3 all key the transmitter with the same TX command. HoldsPtt remembers that this
// client keyed it, which is what RigServer::Drop looks at to unkey when the client leaves.
Answer SetPtt(const Command& cmd, Rig& rig, Session& session) {
    if (cmd.Args.size() != 1 || cmd.Args[0].size() != 1 || cmd.Args[0][0] < '0' ||
        cmd.Args[0][0] > '3')
        return Error(kInvalid);
    if (!rig.Connected()) return Error(kIoError);
    // The program's own text goes out through the same transmitter: a key or
    // unkey from outside would cut it.
    if (rig.OwnTransmission()) return Error(kRejected);
    const bool on = cmd.Args[0] != "0";
    rig.Send(on ? "TX;" : "RX;");
    session.HoldsPtt = on;
    return {};
}

// Selects a VFO for this session alone and sends nothing, so it works without a connected radio.
// The -1 set by currVFO makes later commands follow the receive VFO.
Answer SetVfo(const Command& cmd, Session& session) {
    if (cmd.Args.empty()) return Error(kInvalid);
    const std::string& v = cmd.Args[0];
    if (v == "VFOA") session.Vfo = 0;
    else if (v == "VFOB") session.Vfo = 1;
    else if (v == "currVFO") session.Vfo = -1;
    else return Error(kInvalid);
    return {};
}

Answer SetSplit(const Command& cmd, Rig& rig) {
    if (cmd.Args.empty() || (cmd.Args[0] != "0" && cmd.Args[0] != "1")) return Error(kInvalid);
    if (!rig.Connected()) return Error(kIoError);
    rig.Send(cmd.Args[0] == "1" ? "FT1;" : "FT0;");
    return {};
}

const char* ModelName(int model) {
    switch (model) {
        case 0: return "Elecraft K2";
        case 2: return "Elecraft KX3";
        default: return "Elecraft K3";
    }
}

// The numbers the daemon's own radio list gives these radios.
int HamlibModel(int model) {
    switch (model) {
        case 0: return 2021;
        case 2: return 2045;
        default: return 2029;
    }
}

// The capabilities block clients read once at connection, in the layout of
// protocol version 1: ranges, steps, filters, limits, then key=value lines.
std::string DumpState(int model) {
    // Clients read the first part by position, so adding, dropping or reordering a line shifts
    // what follows. The K2 mask leaves out AM, FM, PKTUSB and PKTLSB, the modes with an empty K2
    // text in kModes.
    const bool k3 = K3Family(model);
    // Mode bits: AM 0x1, CW 0x2, USB 0x4, LSB 0x8, RTTY 0x10, FM 0x20, CWR 0x80,
    // RTTYR 0x100, PKTLSB 0x400, PKTUSB 0x800.
    const char* modes = k3 ? "0xdbf" : "0x19e";
    const char* top = k3 ? "54000000.000000" : "30000000.000000";
    std::string s = "1\n";
    s += fmt::format("{}\n", HamlibModel(model));
    s += "0\n";
    s += fmt::format("500000.000000 {} {} -1 -1 0x3 0x1\n", top, modes);
    s += "0 0 0 0 0 0 0\n";
    s += fmt::format("1800000.000000 {} {} 1000 {} 0x3 0x1\n", top, modes, k3 ? 100000 : 15000);
    s += "0 0 0 0 0 0 0\n";
    s += fmt::format("{} 1\n{} 10\n{} 100\n", modes, modes, modes);
    s += "0 0\n";
    // Each line pairs a mode mask with a width in Hz: 0xc is USB plus LSB (0x4 + 0x8), 0x82 is CW
    // plus CWR. AM and FM follow for the K3 family, as the K2 has neither.
    s += "0xc 2700\n0x82 500\n0x110 500\n0xc00 2700\n";
    if (k3) s += "0x1 6000\n0x20 13000\n";
    s += "0 0\n";
    s += "9990\n9990\n0\n0\n\n\n";
    s += "0x0\n0x0\n0x40000000\n0x0\n0x0\n0x0\n";
    s += "vfo_ops=0x0\nptt_type=0x1\ntargetable_vfo=0x0\nhas_set_vfo=1\nhas_get_vfo=1\n";
    s += "has_set_freq=1\nhas_get_freq=1\nhas_set_conf=0\nhas_get_conf=0\nhas_power2mW=0\n";
    s += "has_mW2power=0\ntimeout=0\n";
    s += fmt::format("rig_model={}\nrigctld_version=Tarvo {}\ndone\n", HamlibModel(model),
                     TARVO_VERSION);
    return s;
}

Answer Run(const Command& cmd, Rig& rig, Session& session) {
    const radio::RadioState& st = rig.State();
    const std::string& n = cmd.Name;
    if (n == "chk_vfo") {
        Answer a;
        a.Raw = cmd.Separator ? "ChkVFO: 0\n" : "0\n";
        return a;
    }
    if (n == "dump_state") {
        Answer a;
        a.Raw = DumpState(rig.Model());
        return a;
    }
    if (n == "get_info")
        return Value("Info",
                     fmt::format("{} through Tarvo {}", ModelName(rig.Model()), TARVO_VERSION));
    if (n == "get_powerstat") return Value("Power Status", rig.Connected() ? "1" : "0");
    // The client asks before each mode change whether its mode is locked.
    if (n == "get_lock_mode") return Value("Locked", "0");
    if (n == "quit") {
        session.Quit = true;
        return {};
    }
    if (n == "set_freq") return SetFreq(cmd, rig, session);
    if (n == "set_mode") return SetMode(cmd, rig);
    if (n == "set_ptt") return SetPtt(cmd, rig, session);
    if (n == "set_vfo") return SetVfo(cmd, session);
    if (n == "set_split_vfo") return SetSplit(cmd, rig);
    if (n == "get_level") {
        if (cmd.Args.empty()) return Error(kInvalid);
        if (cmd.Args[0] != "STRENGTH") return Error(kNotAvailable);
    }
    if (!rig.Connected()) return Error(kIoError);
    if (n == "get_freq") {
        // The program polls only the receive VFO.
        if (!OnReceiveVfo(session, st)) return Error(kNotAvailable);
        const long long hz = FrequencyHz(st);
        if (hz == 0) return Error(kIoError);
        return Value("Frequency", std::to_string(hz));
    }
    if (n == "get_mode") {
        const std::string mode = ModeName(rig.Model(), st.RadioMode, st.DataSubMode);
        if (mode.empty()) return Error(kIoError);
        Answer a = Value("Mode", mode);
        // The program does not read the filter width; 0 says "unknown".
        a.Values.emplace_back("Passband", "0");
        return a;
    }
    if (n == "get_vfo") return Value("VFO", VfoName(session.Vfo < 0 ? st.RxVfo : session.Vfo));
    if (n == "get_split_vfo") {
        const bool split = st.SplitOn == 1;
        Answer a = Value("Split", split ? "1" : "0");
        a.Values.emplace_back("TX VFO", VfoName(split ? 1 - std::max(st.RxVfo, 0) : st.RxVfo));
        return a;
    }
    if (n == "get_ptt") return Value("PTT", st.Transmitting ? "1" : "0");
    if (n == "get_level") {
        Answer a;
        a.Values.emplace_back("", std::to_string(StrengthDb(st.MeterBars)));
        return a;
    }
    return Error(kNotImplemented);
}

}  // namespace

// "F 14074000" and "F14074000" both yield set_freq with one argument, since arguments start right
// after the single letter. "+\get_freq" sets Separator to a newline and takes the long name up to
// the next blank. An unknown name is kept, with Known false, so that an extended reply can repeat
// it. A blank line leaves Name and Args empty, which the server skips without answering.
Command ParseCommand(std::string_view line) {
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    Command cmd;
    if (!line.empty() && (line[0] == '+' || line[0] == ';' || line[0] == '|' || line[0] == ',')) {
        cmd.Separator = line[0] == '+' ? '\n' : line[0];
        line.remove_prefix(1);
    }
    if (line.empty()) return cmd;
    const Def* def = nullptr;
    std::string_view rest;
    if (line[0] == '\\') {
        size_t end = 1;
        while (end < line.size() && !IsBlank(line[end])) ++end;
        const std::string_view name = line.substr(1, end - 1);
        def = FindLong(name);
        cmd.Name = std::string(name);
        rest = line.substr(end);
    } else {
        def = FindShort(line[0]);
        cmd.Name = std::string(1, line[0]);
        rest = line.substr(1);
    }
    if (def) {
        cmd.Name = def->Long;
        cmd.Known = true;
    }
    cmd.Args = Words(rest);
    return cmd;
}

bool ChangesRadio(const Command& cmd) {
    const Def* d = cmd.Known ? FindLong(cmd.Name) : nullptr;
    return d && d->Radio;
}

// S9 is the zero point: 5 bars give (5 - 9) * 6 = -24, 12 bars give (12 - 9) * 5 = 15, and a
// negative count is treated as 0 bars, -54.
int StrengthDb(int meterBars) {
    // S units are 6 dB apart up to S9; the bars above S9 span 5 dB each.
    if (meterBars <= 9) return (std::max(meterBars, 0) - 9) * 6;
    return (meterBars - 9) * 5;
}

// The reverse of SetMode's table: on a K3, mode 9 with sub-mode 0 gives PKTLSB, which SetMode
// sends as MD9;DT0;. An empty result means an unknown mode number and makes get_mode answer
// kIoError.
std::string ModeName(int model, int radioMode, int dataSubMode) {
    const bool reverse = radioMode == 9;
    switch (radioMode) {
        case 1: return "LSB";
        case 2: return "USB";
        case 3: return "CW";
        case 4: return "FM";
        case 5: return "AM";
        case 7: return "CWR";
        case 6:
        case 9:
            // The K2's data mode is its RTTY; the K3 family's sub-modes 1 and 2
            // are RTTY through audio or FSK, 0 and 3 audio data and PSK.
            if (!K3Family(model) || dataSubMode == 1 || dataSubMode == 2)
                return reverse ? "RTTYR" : "RTTY";
            return reverse ? "PKTLSB" : "PKTUSB";
        default: return "";
    }
}

std::string Execute(const Command& cmd, Rig& rig, Session& session) {
    const Answer a = cmd.Known ? Run(cmd, rig, session) : Error(kNotImplemented);
    const Def* def = cmd.Known ? FindLong(cmd.Name) : nullptr;
    const bool setter = def && def->Set;
    if (!cmd.Separator) {
        if (!a.Raw.empty()) return a.Raw;
        if (a.Code != kOk || setter || cmd.Name == "quit" || a.Values.empty())
            return fmt::format("RPRT {}\n", a.Code);
        std::string out;
        for (const auto& v : a.Values) out += v.second + "\n";
        return out;
    }
    if (cmd.Name == "chk_vfo") return a.Raw;
    const char sep = cmd.Separator;
    std::string out = cmd.Name + ":";
    for (const std::string& arg : cmd.Args) out += " " + arg;
    out += sep;
    if (!a.Raw.empty()) out += a.Raw;
    if (a.Code == kOk)
        for (const auto& v : a.Values)
            out += (v.first.empty() ? "" : v.first + ": ") + v.second + sep;
    out += fmt::format("RPRT {}\n", a.Code);
    return out;
}

}  // namespace rigserver
