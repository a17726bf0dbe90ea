// The record editor "Edit Log Record": one log record in edit boxes, with the
// field checks of the entry as warnings, the QSL boxes and the call look-up
// links. The log window fills it, shows it and writes back what OK gives.
#pragma once

#include <functional>
#include <string>

#include "logwin/log_window_settings.h"
#include "logwin/record_editor.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace logbook {

class TfrmEditRec : public ui::Form {
public:
    explicit TfrmEditRec(ui::Application& app);

    ui::Label lbDate{*this, "lbDate", "Date"};
    ui::Edit edDate{*this, "edDate"};
    ui::Label lbTime{*this, "lbTime", "Time started"};
    ui::Edit edTime{*this, "edTime"};
    ui::Label lbTimeEnded{*this, "lbTimeEnded", "Time ended"};
    ui::Edit edTimeEnded{*this, "edTimeEnded"};
    ui::Label lbFreq{*this, "lbFreq", "Freq (MHz)"};
    ui::Edit edFreq{*this, "edFreq"};
    ui::Label lbMode{*this, "lbMode", "Mode"};
    ui::ComboBox cbMode{*this, "cbMode"};
    ui::Label lbCall{*this, "lbCall", "Call"};
    ui::Edit edCall{*this, "edCall"};
    ui::Label txLookup{*this, "txLookup", " ? "};
    ui::Label txLookup2{*this, "txLookup2", " ? "};
    ui::Label lbRSTs{*this, "lbRSTs", "RSTS"};
    ui::Edit edRSTs{*this, "edRSTs"};
    ui::Label lbRSTr{*this, "lbRSTr", "RSTR"};
    ui::Edit edRSTr{*this, "edRSTr"};
    ui::Label lbExchs{*this, "lbExchs", "ExchS"};
    ui::Edit edExchs{*this, "edExchs"};
    ui::Label lbExchr{*this, "lbExchr", "ExchR"};
    ui::Edit edExchr{*this, "edExchr"};
    ui::Label lbName{*this, "lbName", "Name"};
    ui::Edit edName{*this, "edName"};
    ui::Label lbQTH{*this, "lbQTH", "QTH"};
    ui::Edit edQTH{*this, "edQTH"};
    ui::Label lbGrid{*this, "lbGrid", "Grid"};
    ui::Edit edGrid{*this, "edGrid"};
    ui::Label lbNotes{*this, "lbNotes", "Notes"};
    ui::Edit edNotes{*this, "edNotes"};
    ui::Label lbIOTA{*this, "lbIOTA", "IOTA"};
    ui::Edit edIOTA{*this, "edIOTA"};
    ui::Label lbQSLMgr{*this, "lbQSLMgr", "QSL manager"};
    ui::Edit edQSLMgr{*this, "edQSLMgr"};
    ui::Label lbCustom{*this, "lbCustom", "Custom"};
    ui::Edit edCustom{*this, "edCustom"};
    ui::Label lbDomain{*this, "lbDomain", "Domain"};
    ui::Edit edDomain{*this, "edDomain"};
    ui::Label lbCounty{*this, "lbCounty", "County"};
    ui::Edit edCounty{*this, "edCounty"};
    ui::CheckBox cbQSLSent{*this, "cbQSLSent", "QSL Sent"};
    ui::CheckBox cbQSLRcvd{*this, "cbQSLRcvd", "QSL Received"};
    ui::CheckBox cbeQSLSent{*this, "cbeQSLSent", "eQSL Sent"};
    ui::CheckBox cbeQSLRcvd{*this, "cbeQSLRcvd", "eQSL Received"};
    ui::CheckBox cbLoTWSent{*this, "cbLoTWSent", "LoTW sent"};  // field 8
    ui::CheckBox cbLoTWRcvd{*this, "cbLoTWRcvd", "LoTW rcvd"};  // field 22
    ui::Panel pnInfo{*this, "pnInfo"};
    ui::Button btnSendeQSL{*this, "btnSendeQSL", "Send eQSL"};
    ui::Label txSending{*this, "txSending"};
    // Ends the editor with ModalResult::Abort: the caller deletes the record.
    ui::Button btnDelete{*this, "btnDelete", "Delete"};
    ui::Button btnOK{*this, "btnOK", "OK"};
    ui::Button btnCancel{*this, "btnCancel", "Cancel"};

    // Services of the program, set by whoever creates the window.
    std::function<LogWindowSettings()> Settings;
    std::function<void(const std::string& url)> OpenUrl;
    // EditRecWinPos: restored when the editor opens, saved when it closes.
    std::function<void(ui::Form&)> RestorePos, SavePos;
    // The contact as "Send eQSL" sends it.
    struct EqslContact {
        std::string Call;
        std::string Date;  // yyyymmdd
        std::string Time;  // hhnnss
        std::string FreqHz;
        std::string Mode;
        std::string RstSent;
    };
    // Sends the contact; done(sent) is called on the main thread when the
    // upload has ended (its failure message already shown). Unset: the button
    // only raises OnSendEqsl.
    std::function<void(const EqslContact&, std::function<void(bool sent)> done)> SendEqsl;
    // "Send eQSL" was clicked.
    std::function<void()> OnSendEqsl;

    // Every control from one record; the info line as given.
    void Fill(const TLogItems& record, const std::string& info);
    // What the controls hold now, and what Fill put there.
    EditorFields Fields() const;
    const EditorFields& Shown() const { return shown_; }

    // Handlers.
    void FormShow();
    void FormClose();
    void edDateExit();
    void edTimeExit(ui::Edit& field);
    void edFreqExit();
    void edRSTsExit();
    void edIOTAExit();
    void edGridExit();
    void cbeQSLSentChange();
    void btnSendeQSLClick();
    void txLookupClick(int link);
    void edCallKeyPress(char32_t& ch);
    void edNameKeyPress(ui::Edit& field, char32_t& ch);  // name and QTH
    void edGridKeyPress(char32_t& ch);

private:
    void PlaceControls();
    void WireEvents();
    LogWindowSettings CurrentSettings() const;
    void Warn(const std::string& text);
    EditorFields shown_;
};

}  // namespace logbook
