// Logbook of the World: the log menu's upload and download items, the
// upload after each contact, and the settings they read.
#include <cmath>
#include <ctime>

#include "app/main_form.h"
#include "app/tarvo.h"
#include "config/settings_table.h"
#include "entry/contact_entry.h"
#include "exchange/adif_export.h"
#include "exchange/log_store.h"
#include "lotw/lotw.h"
#include "settings/settings_form.h"

// Joins the LoTW service to the settings, the status bar, the log menu and the saving of contacts.
// Uploads start from the menu, or after a save when the setting asks for it; downloads start from
// the menu. The service works on the exchange's view of the log, so CreateExchange has to come
// before CreateLotw.
void Tarvo::CreateLotw() { Lotw = std::make_unique<lotw::Lotw>(UI, Jobs, *ExchangeLog); }

void Tarvo::WireLotw() {
    lotw::Lotw& l = *Lotw;
    l.Settings = [this] {
        lotw::LotwSettings s;
        s.TqslPath = Settings.TQSL_Path;
        s.Location = Settings.LoTW_Location;
        s.TimeoutSeconds = Settings.LoTW_Timeout;
        s.Url = Settings.LoTW_URL;
        s.User = Settings.LoTW_User;
        s.Password = Settings.LoTW_Password;
        s.Since = Settings.LoTW_Since;
        s.DataFolder = DataFolder;
        return s;
    };
    // Rounding matters because a day fraction is seldom exact in a double: midnight could come out
    // a hair early, and truncation would give the day before. As an example, 25570.5 leaves 1.5
    // days or 129600 seconds, which is 2 January 1970.
    l.TodayUtc = [this] {
        // The entry's clock: days since 1899-12-30, 25569 of them before 1970.
        const double unix = std::llround((Entry->UtcNow() - 25569.0) * 86400.0);
        return exchange::UtcDateText(static_cast<std::time_t>(unix));
    };
    l.Status = [this](const std::string& text, int hold) { Status->Show(text, hold); };
    // The live settings, the saved copy and the stored configuration all take the new date; the
    // next request gets it through l.Settings as Since.
    l.OnDownloaded = [this](const std::string& since) {
        Settings.LoTW_Since = since;
        saved_settings_.LoTW_Since = since;
        config::StoreSetting(Config, Settings, "LoTW_Since");
    };
    Entry->OnContactSaved.Subscribe([this](const logbook::SavedContact&) {
        if (Settings.LoTW_Auto_Upload) Lotw->Upload(std::nullopt, true);
    });
}

void Tarvo::WireLotwWindows() {
    TfrmMain& f = *frmMain;
    ui::PopupMenu& menu = f.LogPopupMenu;
    menu.Add("mnuLoTWSep", "-");
    ui::MenuItem& upload = menu.Add("mnuUploadLoTW", "Upload to LoTW");
    ui::MenuItem& download = menu.Add("mnuDownloadLoTW", "Download LoTW confirmations");
    upload.OnClick = [this] {
        const ui::StringGrid& g = frmMain->sgLog;
        // Contacts start at grid row 1 and records at 0, so rows 3 to 5 become the pair 2 and 4.
        const int top = g.SelectedRow(), bottom = g.SelectionBottom();
        // Several rows chosen: those; otherwise every contact not uploaded yet.
        if (top >= 1 && bottom > top)
            Lotw->Upload(std::make_pair(static_cast<std::size_t>(top - 1),
                                        static_cast<std::size_t>(bottom - 1)));
        else Lotw->Upload(std::nullopt);
    };
    download.OnClick = [this] { Lotw->Download(); };
    // The handler already on the menu is kept and runs first, so this must come after it is set.
    auto popup = menu.OnPopup;
    menu.OnPopup = [this, popup, &upload, &download] {
        if (popup) popup();
        upload.Enabled = !Lotw->Uploading();
        download.Enabled = !Lotw->Downloading();
    };
}
