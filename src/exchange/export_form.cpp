#include "exchange/export_form.h"

#include "exchange/cabrillo.h"
#include "logbook/log_file.h"
#include "platform/atomic_file.h"

namespace exchange {

TfrmExport::TfrmExport(ui::Application& app, LogStore& log, std::function<std::string()> myCall)
    : ui::Form(app, "frmExport", "Export selected records"), log_(log), my_call_(std::move(myCall)),
      exporter_(app, log) {
    BorderStyle = ui::BorderStyle::Dialog;
    const ui::ScreenInfo screen = app.Screen();
    SetBounds((screen.Width - 776) / 2, (screen.Height - 360) / 2, 776, 360);
    PageControl1.SetBounds(8, 8, 760, 304);

    rgADIFExport.SetBounds(16, 16, 260, 140);
    rgADIFExport.SetItems({"eQSL fields", "QSL card fields", "Contest log fields", "All fields"});
    cbExcContest.SetBounds(300, 28, 300, 24);
    cbExcFM.SetBounds(300, 58, 300, 24);
    cbExcQSLSent.SetBounds(300, 88, 300, 24);
    lbExportStatus.SetBounds(16, 236, 500, 18);
    btnExportADIF.SetBounds(640, 228, 96, 30);
    btnExportADIF.OnClick = [this] { btnExportADIFClick(); };

    mmTemplate.SetBounds(8, 8, 608, 256);
    mmTemplate.SetFont(ui::Font{"Courier New", 10});
    mmTemplate.WordWrap = false;
    mmTemplate.SetLines({"You must load a template describing the output format",
                         "before you may export in Cabrillo format."});
    btnLoadTemplate.SetBounds(626, 16, 118, 30);
    btnLoadTemplate.OnClick = [this] { btnLoadTemplateClick(); };
    btnExportCab.SetBounds(626, 56, 118, 30);
    btnExportCab.OnClick = [this] { btnExportCabClick(); };

    btnClose.SetBounds(680, 320, 88, 30);
    btnClose.OnClick = [this] { Close(); };

    ADIFExportDialog.Title = "Export to";
    ADIFExportDialog.Filter = "ADIF log files (*.adi)|*.adi";
    ADIFExportDialog.DefaultExt = ".adi";
    OpenTemplateDialog.Title = "Open Cabrillo template";
    OpenTemplateDialog.Filter =
        "Text files (*.txt)|*.txt|Cabrillo log files (*.cbr)|*.cbr|All files (*.*)|*.*";
    OpenTemplateDialog.OverwritePrompt = false;
    CabrilloExportDialog.Title = "Export to";
    CabrilloExportDialog.Filter = "Cabrillo log files (*.cbr)|*.cbr";
    CabrilloExportDialog.DefaultExt = ".cbr";

    exporter_.OnProgress = [this](const std::string& text) { lbExportStatus.SetCaption(text); };
    OnShow = [this] { FormShow(); };
    FormCreate();
}

void TfrmExport::FormCreate() {
    rgADIFExport.SetItemIndex(3);
    cbExcQSLSent.SetChecked(true);
    UpdateCabrilloButton();
}

void TfrmExport::FormShow() {
    UpdateCabrilloButton();
    const std::string call = my_call_ ? my_call_() : std::string();
    ADIFExportDialog.FileName = call;
    CabrilloExportDialog.FileName = call;
}

void TfrmExport::UpdateCabrilloButton() { btnExportCab.SetEnabled(mmTemplate.LineCount() > 4); }

void TfrmExport::btnExportADIFClick() {
    if (exporter_.Busy()) return;
    ui::FileDialog dlg = ADIFExportDialog;
    if (!App().SaveDialog(dlg)) return;
    const int item = rgADIFExport.ItemIndex();
    const AdifFieldSet set =
        item >= 0 && item <= 3 ? static_cast<AdifFieldSet>(item) : AdifFieldSet::All;
    AdifExclusions exc;
    exc.ExcludeContest = cbExcContest.Checked();
    exc.ExcludeFM = cbExcFM.Checked();
    exc.ExcludeQslSent = cbExcQSLSent.Checked();
    exporter_.ExportADIF(FirstRecord, LastRecord, set, exc, dlg.FileName, FromStamp);
}

void TfrmExport::btnLoadTemplateClick() {
    ui::FileDialog dlg = OpenTemplateDialog;
    if (!App().OpenDialog(dlg)) return;
    OpenTemplateDialog.FileName = dlg.FileName;
    std::string text;
    if (!platform::ReadFile(dlg.FileName, text)) {
        App().MessageDlg("Cannot read the template " + dlg.FileName, App().Title,
                         ui::MsgType::Error, ui::mbOK);
        return;
    }
    mmTemplate.SetLines(logbook::SplitFileLines(text));
    UpdateCabrilloButton();
}

void TfrmExport::btnExportCabClick() {
    ui::FileDialog dlg = CabrilloExportDialog;
    if (!App().SaveDialog(dlg)) return;
    ExportCabrillo(App(), log_, mmTemplate.Lines(), FirstRecord, LastRecord, dlg.FileName,
                   FromStamp, Station ? Station() : CabrilloStation{});
}

}  // namespace exchange
