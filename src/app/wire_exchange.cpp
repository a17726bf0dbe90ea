// The log exchange: the ADIF import and the export window, working on the
// logbook through the narrow view of it they are given.
#include "app/main_form.h"
#include "app/tarvo.h"
#include "exchange/adif_import.h"
#include "exchange/export_form.h"
#include "exchange/log_store.h"
#include "logbook/log_file.h"
#include "logbook/logbook.h"

namespace {

// The logbook as the exchange sees it: a rewrite puts the lines into the
// file and loads them from there, so the grid and the country cache follow.
class LogbookStore : public exchange::LogStore {
public:
    explicit LogbookStore(logbook::Logbook& log) : log_(log) {}

    const logbook::LogList& Lines() const override { return log_.Lines(); }
    const std::string& LogFileName() const override { return log_.LogFileName(); }

    platform::WriteResult RewriteLog(const logbook::LogList& lines) override {
        platform::WriteResult r = logbook::WriteLogFile(log_.LogFileName(), lines);
        if (r.ok) log_.LoadLog();
        return r;
    }

private:
    logbook::Logbook& log_;
};

}  // namespace

void Tarvo::CreateExchange() {
    ExchangeLog = std::make_unique<LogbookStore>(*Log);
    Importer = std::make_unique<exchange::AdifImporter>(UI, *ExchangeLog,
                                                        [this] { return Settings.My_Call; });
}

void Tarvo::WireExchange() {
    Importer->OnStatus = [this](const std::string& text) { Status->Show(text); };
}

void Tarvo::WireExchangeWindows() {
    // The shipped contest templates are where the template dialog opens.
    frmExport->OpenTemplateDialog.InitialDir = ShippedFiles + "cabrillo";
    // Read when the log is written: the settings may have changed meanwhile.
    frmExport->Station = [this] {
        return exchange::CabrilloStation{Settings.My_Call, Settings.My_Locator,
                                         Settings.PowerWatts};
    };
}
