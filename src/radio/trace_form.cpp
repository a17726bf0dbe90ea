/*
 * Shows radio traffic as escaped text in a list box and keeps the same lines, stamped with the
 * seconds since the trace began, in a deque that saving writes out. StartTrace empties both stores
 * and sets the time origin, so it comes before the first TraceLine; lines given while the window
 * is hidden are discarded. Typed commands leave through the radio link, and the check box is
 * copied into the shared link state.
 */
#include "radio/trace_form.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include "platform/atomic_file.h"
#include "radio/radio_link.h"

namespace {
const std::string kDroppedNotice =
    fmt::format("Older lines were dropped: the trace keeps the newest {}.", TfrmTrace::kTraceLines);
}  // namespace

std::string TraceEscape(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c == '\r') out += "[cr]";
        else if (c == '\n') out += "[lf]";
        else if (c < 32 || c > 126) out += fmt::format("[0x{:02X}]", c);
        else out += static_cast<char>(c);
    }
    return out;
}

TfrmTrace::TfrmTrace(ui::Application& ui, radio::RadioLink& link, radio::LinkState& linkState)
    : ui::Form(ui, "frmTrace", "Communications Trace"), ui_(ui), link_(link),
      link_state_(linkState) {
    BorderStyle = ui::BorderStyle::Dialog;
    SetBounds(100, 100, 560, 400);
    lbTrace.SetBounds(8, 8, 544, 340);
    cbDisablePolling.SetBounds(8, 360, 120, 22);
    lbTestCmd.SetBounds(140, 363, 90, 18);
    edTestCmd.SetBounds(230, 358, 220, 24);
    cbSave.SetBounds(472, 356, 80, 28);
    cbSave.SetHint("Save trace log to file");
    edTestCmd.OnKeyPress = [this](char32_t& ch) { edTestCmdKeyPress(ch); };
    cbDisablePolling.OnClick = [this] { cbDisablePollingClick(); };
    cbSave.OnClick = [this] { cbSaveClick(); };
    OnClose = [this] { FormClose(); };
}

void TfrmTrace::StartTrace() {
    lbTrace.ClearItems();
    log_.clear();
    dropped_ = false;
    start_tick_ = ui_.TickCount();
    Show();
}

void TfrmTrace::TraceLine(const std::string& text) {
    if (!Visible()) return;
    const std::string line = TraceEscape(text);
    lbTrace.AddItem(line);
    const int px = 7 * static_cast<int>(line.size()) + 8;  // the list's text width estimate
    if (px > lbTrace.ScrollWidth()) lbTrace.SetScrollWidth(px);
    lbTrace.SetItemIndex(lbTrace.Count() - 1);
    const double secs = static_cast<double>(ui_.TickCount() - start_tick_) / 1000.0;
    log_.push_back(fmt::sprintf("%7.1f %s", secs, line));
    if (log_.size() > static_cast<std::size_t>(kTraceLines)) {
        log_.pop_front();
        if (!dropped_) {
            dropped_ = true;
            lbTrace.SetItem(0, kDroppedNotice);
        } else {
            lbTrace.DeleteItem(1);
        }
        lbTrace.SetItemIndex(lbTrace.Count() - 1);
    }
}

void TfrmTrace::edTestCmdKeyPress(char32_t& ch) {
    // Semicolon and Enter both finish the command. ch is zeroed to swallow the key, since the ";"
    // is appended here; Enter in an empty box therefore sends a lone ";".
    if (ch != ';' && ch != '\r') return;
    ch = 0;
    const std::string cmd = edTestCmd.Text() + ";";
    edTestCmd.SetText("");
    link_.SendCommand(cmd);
}

void TfrmTrace::cbDisablePollingClick() {
    link_state_.PollingDisabled = cbDisablePolling.Checked();
}

void TfrmTrace::cbSaveClick() {
    ui::FileDialog dlg;
    dlg.DefaultExt = ".txt";
    dlg.Filter = "Text file (*.txt)|*.txt";
    if (!ui_.SaveDialog(dlg)) return;
    std::string text;
    if (dropped_) text += kDroppedNotice + "\n";
    for (const std::string& l : log_) text += l + "\n";
    auto r = platform::WriteFileAtomically(dlg.FileName, text);
    if (!r.ok) ui_.ErrorBox(r.error);
}

void TfrmTrace::FormClose() { cbDisablePolling.SetChecked(false); }
