/*
 * Connects the contest searches and tables to the main window's controls and to two windows of its
 * own. Events come in through the public methods, which read the entry fields and settings as they
 * are at that moment and write the result into controls, windows or hooks. The log digest is
 * shared by the call check, the band map and the rate, and is brought up to the log with Follow
 * before each use. The call list and the history stay empty until ApplySettings loads them. Each
 * hook is tested before it is called, so the program may leave one unset.
 */
#include "contest/contest_aids.h"

#include <algorithm>
#include <climits>

#include "platform/atomic_file.h"
#include "platform/text.h"
#include "ui/application.h"

namespace contest {

namespace {

constexpr const char kScpPosKey[] = "SCPWinPos";
constexpr const char kBandMapPosKey[] = "BandMapWinPos";
// Old spots go at most this often while spots arrive.
constexpr std::uint64_t kDropEveryMs = 10000;

std::vector<std::string> Texts(const std::vector<ScpItem>& items, bool more,
                               std::vector<std::string>& calls) {
    std::vector<std::string> texts;
    calls.clear();
    for (const ScpItem& i : items) {
        texts.push_back(ScpItemText(i));
        calls.push_back(i.Call);
    }
    // The dots get no entry in calls: with 60 calls shown they are row 60, one past the last call.
    if (more) texts.emplace_back("...");
    return texts;
}

}  // namespace

ContestAids::ContestAids(ui::Application& ui, ui::Form& mainForm, const config::Settings& settings,
                         const logbook::LogIndex& log, const logbook::CountryData& countries,
                         EntryFields entry, AidHooks hooks)
    : ui_(ui), settings_(settings), log_(log), countries_(countries), entry_(entry),
      hooks_(std::move(hooks)), scp_(std::make_unique<TfrmScp>(ui)),
      rate_timer_(mainForm, "tmRate", 60000, true) {
    scp_->Hide();
    scp_->OnPick = [this](const std::string& call) {
        ui::Edit& ed = entry_.edCall;
        ed.SetText(call);
        ed.SetFocus();
        ed.SetSelStart(static_cast<int>(platform::Utf8Length(call)));
    };
    scp_->OnClosed = [this] {
        if (hooks_.SaveWindowPos) hooks_.SaveWindowPos(*scp_, kScpPosKey);
        if (hooks_.ScpShownChanged) hooks_.ScpShownChanged(false);
    };
    rate_timer_.OnTimer = [this] { UpdateRate(); };
    entry_.lbRate.SetVisible(false);
}

// Saves only windows still visible: one that was closed or hidden earlier had its position saved
// at that moment.
ContestAids::~ContestAids() {
    if (hooks_.SaveWindowPos) {
        if (scp_->Visible()) hooks_.SaveWindowPos(*scp_, kScpPosKey);
        if (bandmap_ && bandmap_->Visible()) hooks_.SaveWindowPos(*bandmap_, kBandMapPosKey);
    }
}

std::uint64_t ContestAids::MaxAgeMs() const {
    // The lower bound is applied while the value is signed: a negative age cast first would become
    // a huge one and keep spots for ever. An age of 15 gives 900000, 0 or -5 gives 60000.
    return static_cast<std::uint64_t>(std::max(1, settings_.Band_Map_Age)) * 60000;
}

WorkRule ContestAids::Rule() const {
    return WorkRuleOf(settings_.Contest_mode, settings_.Duplicate_check, settings_.ContestStart);
}

const LogDigest& ContestAids::Digest() {
    digest_.Follow(log_);
    return digest_;
}

// The order matters: the list is loaded before the window appears, and the window is shown before
// CallChanged, which returns at once while it is hidden.
void ContestAids::ApplySettings() {
    // The list is read only while it is shown: 85,000 calls are no load for
    // a program that does not use them.
    if (settings_.SCP_Show && (!list_read_ || settings_.SCP_File != list_file_)) LoadCallList();
    if (!history_read_ || settings_.Call_History_File != history_file_) LoadHistory();
    if (settings_.SCP_Show && !scp_->Visible()) {
        if (hooks_.RestoreWindowPos) hooks_.RestoreWindowPos(*scp_, kScpPosKey);
        scp_->Show();
        CallChanged();
    } else if (!settings_.SCP_Show && scp_->Visible()) {
        if (hooks_.SaveWindowPos) hooks_.SaveWindowPos(*scp_, kScpPosKey);
        scp_->Hide();
    }
    UpdateRate();
    RefreshBandMap(true);
}

void ContestAids::LoadCallList() {
    list_file_ = settings_.SCP_File;
    // Set before the read, so a file that fails is reported once and not tried again at each
    // ApplySettings until its name changes. An empty name clears the list without a report.
    list_read_ = true;
    std::string text;
    if (list_file_.empty() || !platform::ReadFile(list_file_, text)) {
        list_.Clear();
        if (!list_file_.empty() && hooks_.Report)
            hooks_.Report("Cannot read the call list " + list_file_);
        return;
    }
    list_.Build(ReadCallList(text));
}

void ContestAids::LoadHistory() {
    history_file_ = settings_.Call_History_File;
    history_read_ = true;
    std::string text;
    if (history_file_.empty() || !platform::ReadFile(history_file_, text)) {
        // A failed read drops the old history too, so no field is filled from a file that is no
        // longer the chosen one.
        history_ = CallHistory();
        if (!history_file_.empty() && hooks_.Report)
            hooks_.Report("Cannot read the call history " + history_file_);
        return;
    }
    history_ = ReadCallHistory(text);
}

// The typed frequency, in MHz, goes before the radio's: 14.025 is looked up as 14025 kHz. Text
// that is no number, not positive or outside the bands falls through to the radio; with neither
// the band is empty.
std::string ContestAids::EntryBand() const {
    if (const auto mhz = platform::TextToFloat(entry_.edFreq.Text()); mhz && *mhz > 0) {
        const std::string band = BandOfKHz(*mhz * 1000);
        if (!band.empty()) return band;
    }
    if (hooks_.RadioKHz)
        if (const auto khz = hooks_.RadioKHz()) return BandOfKHz(*khz);
    return {};
}

void ContestAids::CallChanged() {
    if (!scp_->Visible()) return;
    digest_.Follow(log_);
    const std::string band = EntryBand();
    const std::string mode = entry_.cbMode.Text();
    const WorkRule rule = Rule();
    answer_ = LookupCall(list_, digest_.Calls(), entry_.edCall.Text(), kScpShown,
                         [&](std::string_view call) {
                             // Without a band nothing can be told about earlier contacts, so no
                             // call is marked as worked.
                             return !band.empty() && digest_.Worked(call, band, mode, rule);
                         });
    ShowAnswer();
}

void ContestAids::ShowAnswer() {
    TfrmScp& w = *scp_;
    // Texts fills the window's calls in the same pass as the rows, which keeps row and call
    // numbers in step.
    w.lbPartial.SetItems(Texts(answer_.Partial, answer_.PartialMore, w.PartialCalls));
    w.lbOneOff.SetItems(Texts(answer_.OneOff, false, w.OneOffCalls));
    w.lbPartial.SetItemIndex(-1);
    w.lbOneOff.SetItemIndex(-1);
}

// Setting key to 0 uses the key up. Arrows with a modifier pass on untouched, while Ctrl+Enter is
// used up even when no call is chosen.
void ContestAids::CallKeyDown(ui::Key& key, ui::ShiftState shift) {
    if (!scp_->Visible()) return;
    if ((key == ui::VK_DOWN || key == ui::VK_UP) && shift == 0) {
        scp_->MoveHighlight(key == ui::VK_DOWN ? 1 : -1);
        key = 0;
    } else if (key == ui::VK_RETURN && shift == ui::ssCtrl) {
        const std::string call = scp_->ChosenCall();
        key = 0;
        if (!call.empty() && scp_->OnPick) scp_->OnPick(call);
    }
}

void ContestAids::CallLeft() {
    const std::string call = entry_.edCall.Text();
    if (call.empty() || history_.Empty()) return;
    const HistoryEntry* h = history_.Find(call);
    if (!h) return;
    // The present texts go along, as does whether the exchange field is enabled; a field without a
    // value in the result is left alone.
    const HistoryFill fill =
        FillFromHistory(*h, EntryTexts{entry_.edName.Text(), entry_.edQTH.Text(),
                                       entry_.edExchr.Text(), entry_.edExchr.Enabled()});
    auto put = [this](ui::Edit& field, const std::optional<std::string>& text) {
        if (!text) return;
        // Marked before the text is set: if setting it raises the change event, FieldChanged must
        // already find the new text in the mark, or it would take the mark away.
        Mark(field, *text);
        field.SetText(*text);
    };
    put(entry_.edName, fill.Name);
    put(entry_.edQTH, fill.Qth);
    put(entry_.edExchr, fill.Exch);
}

void ContestAids::Mark(ui::Edit& field, const std::string& text) {
    // try_emplace leaves an existing mark's colour and hint alone. Reading them again from a
    // marked field would save the history colour as the field's own, and Unmark could not restore
    // it.
    auto [it, added] = marked_.try_emplace(&field, Marked{text, field.GetColor(), field.Hint()});
    if (!added) it->second.Text = text;
    field.SetColor(kHistoryColor);
    field.SetHint(kHistoryHint);
}

void ContestAids::Unmark(ui::Edit& field) {
    const auto it = marked_.find(&field);
    if (it == marked_.end()) return;
    field.SetColor(it->second.Color);
    field.SetHint(it->second.Hint);
    marked_.erase(it);
}

// The first differing text removes the mark for good; typing the history's text back does not
// bring it back.
void ContestAids::FieldChanged(ui::Edit& field) {
    const auto it = marked_.find(&field);
    if (it != marked_.end() && field.Text() != it->second.Text) Unmark(field);
}

std::string ContestAids::CountryKeyOfCall(const std::string& call) {
    // Returned without caching, so the call is looked up properly once the country data is loaded.
    if (!countries_.CountryDataLoaded()) return {};
    if (const auto it = country_keys_.find(call); it != country_keys_.end()) return it->second;
    // A flood of calls never seen again must not grow the cache for ever.
    if (country_keys_.size() > 100000) country_keys_.clear();
    std::string key = CountryKeyOf(logbook::LookupCountry(countries_, call));
    country_keys_.emplace(call, key);
    return key;
}

// A spot whose frequency is no number or lies in no band is ignored. The frequency text is kept
// beside its number, since tuning hands the text on.
void ContestAids::AddSpot(const std::string& call, const std::string& freqKHz,
                          const std::string& mode, const std::string& spotter,
                          const std::string& comment) {
    const auto khz = platform::TextToFloat(freqKHz);
    if (!khz) return;
    BandSpot s;
    s.Call = call;
    s.Frequency = freqKHz;
    s.KHz = *khz;
    s.Band = BandOfKHz(*khz);
    if (s.Band.empty()) return;
    s.Mode = mode;
    s.CountryKey = CountryKeyOfCall(call);
    s.Spotter = spotter;
    s.Comment = comment;
    const std::uint64_t now = ui_.TickCount();
    s.SeenMs = now;
    spots_.Add(std::move(s));
    // RefreshBandMap sets last_drop_ as well, so spots are not swept here again shortly after a
    // refresh did it.
    if (now - last_drop_ >= kDropEveryMs) {
        spots_.DropOlderThan(now, MaxAgeMs());
        last_drop_ = now;
    }
}

// The window is made at the first call and kept afterwards, so its handlers are set and its
// position restored once. Show comes before the refresh, which does nothing for a hidden window.
void ContestAids::OpenBandMap() {
    if (!bandmap_) {
        bandmap_ = std::make_unique<TfrmBandMap>(ui_);
        bandmap_->OnSpotClick = [this](const BandMapRow& row) {
            if (hooks_.TuneToSpot) hooks_.TuneToSpot(row.Frequency, row.Call);
        };
        bandmap_->OnClosed = [this] {
            if (hooks_.SaveWindowPos) hooks_.SaveWindowPos(*bandmap_, kBandMapPosKey);
        };
        bandmap_->Timer.OnTimer = [this] { RefreshBandMap(false); };
        if (hooks_.RestoreWindowPos) hooks_.RestoreWindowPos(*bandmap_, kBandMapPosKey);
    }
    bandmap_->Show();
    bandmap_->Timer.SetEnabled(true);
    RefreshBandMap(true);
}

void ContestAids::RadioMoved() { RefreshBandMap(false); }

void ContestAids::RefreshBandMap(bool force) {
    if (!bandmap_ || !bandmap_->Visible()) return;
    const std::uint64_t now = ui_.TickCount();
    spots_.DropOlderThan(now, MaxAgeMs());
    last_drop_ = now;
    const std::optional<double> radio = hooks_.RadioKHz ? hooks_.RadioKHz() : std::nullopt;
    // A known radio decides alone; the entry is asked only without one. If that gives no band, the
    // band shown last stays, so tuning outside the bands does not empty the map.
    std::string band = radio ? BandOfKHz(*radio) : EntryBand();
    if (band.empty()) band = shown_band_;
    digest_.Follow(log_);
    // All that the view depends on, taken after the old spots are dropped and the log followed.
    // The minute makes an otherwise unchanged view be rebuilt as time passes: ticks 119999 and
    // 120000 give 1 and 2. Settings are not part of it, which is why ApplySettings forces the
    // refresh.
    const Shown s{spots_.Revision(), radio, band, now / 60000, digest_.Covered(),
                  log_.Generation()};
    if (!force && s == shown_) return;
    shown_ = s;
    shown_band_ = band;
    const WorkRule rule = Rule();
    auto marks = [&](const BandSpot& spot) {
        return digest_.Marks(spot.Call, spot.Band, spot.Mode, spot.CountryKey, rule);
    };
    // When the band was kept from before, the radio is elsewhere and must not be placed on it.
    const bool radioHere = radio && BandOfKHz(*radio) == band;
    bandmap_->ShowView(
        MakeBandMapView(spots_.SpotsOf(band), radioHere ? radio : std::nullopt, now, marks), band);
}

void ContestAids::UpdateRate() {
    entry_.lbRate.SetVisible(settings_.Contest_mode);
    if (!settings_.Contest_mode || !hooks_.NowUtcSeconds) return;
    digest_.Follow(log_);
    // Without a readable start the contest begins before any real time. Half of LLONG_MIN leaves
    // room to subtract it from the present time, which the full value would overflow.
    const long long start = StampSeconds(settings_.ContestStart).value_or(LLONG_MIN / 2);
    entry_.lbRate.SetCaption(RateText(digest_.RatesAt(hooks_.NowUtcSeconds(), start)));
}

}  // namespace contest
