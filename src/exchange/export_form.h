// The export window: a range of log records written as ADIF with one of four
// field sets, or as Cabrillo through a template.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "exchange/adif_export.h"
#include "exchange/cabrillo.h"
#include "exchange/log_store.h"
#include "ui/application.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace exchange {

class TfrmExport : public ui::Form {
public:
    // myCall gives the operator's call, the name the save dialogs suggest.
    TfrmExport(ui::Application& app, LogStore& log, std::function<std::string()> myCall);

    ui::PageControl PageControl1{*this, "PageControl1"};
    ui::TabSheet tsADIF{PageControl1, "tsADIF", "Export to ADIF"};
    ui::RadioGroup rgADIFExport{tsADIF, "rgADIFExport", " ADIF export options "};
    ui::CheckBox cbExcContest{tsADIF, "cbExcContest", "Exclude contest contacts"};
    ui::CheckBox cbExcFM{tsADIF, "cbExcFM", "Exclude VHF/UHF FM contacts"};
    ui::CheckBox cbExcQSLSent{tsADIF, "cbExcQSLSent", "Exclude QSL already sent"};
    ui::Label lbExportStatus{tsADIF, "lbExportStatus"};
    ui::Button btnExportADIF{tsADIF, "btnExportADIF", "Export"};
    ui::TabSheet tsCabrillo{PageControl1, "tsCabrillo", "Export to Cabrillo"};
    ui::Memo mmTemplate{tsCabrillo, "mmTemplate"};
    ui::Button btnLoadTemplate{tsCabrillo, "btnLoadTemplate", "Load template"};
    ui::Button btnExportCab{tsCabrillo, "btnExportCab", "Export"};
    ui::Button btnClose{*this, "btnClose", "Close"};

    ui::FileDialog ADIFExportDialog, OpenTemplateDialog, CabrilloExportDialog;

    // The records to export, indexes into the log, both included; the caller
    // sets them before showing the window.
    std::size_t FirstRecord = 0;
    std::size_t LastRecord = 0;
    // Records that start before it are left out (a contest's); empty: none.
    std::string FromStamp;
    // The station for the Cabrillo header; unset: nothing is known.
    std::function<CabrilloStation()> Station;

    void FormCreate();
    void FormShow();
    void btnExportADIFClick();
    void btnLoadTemplateClick();
    void btnExportCabClick();

    AdifExporter& Exporter() { return exporter_; }

private:
    // The Cabrillo button is enabled when the template holds a QSO line
    // pattern and header: more than four lines.
    void UpdateCabrilloButton();

    LogStore& log_;
    std::function<std::string()> my_call_;
    AdifExporter exporter_;
};

}  // namespace exchange
