// The main window's own events: its life steps, the roll-up button, the
// rotary-knob keys and the main timer.
#include "app/main_form.h"
#include "app/main_shell.h"
#include "app/tarvo.h"

void Tarvo::WireMainWindow() {
    TfrmMain& f = *frmMain;
    f.OnShow = [this] { MainWindowShow(); };
    f.OnCloseQuery = [this](bool& can) { MainWindowCloseQuery(can); };
    f.OnClose = [this] { MainWindowClose(); };
    f.OnKeyDown = [this](ui::Key& key, ui::ShiftState shift) { Shell->FormKeyDown(key, shift); };
    f.btnRollUp.OnClick = [this] { Shell->btnRollUpClick(); };
    f.Timer.OnTimer = [this] { TimerTimer(); };
}
