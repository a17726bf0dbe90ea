// What tqsl writes on standard error, and the LoTW report: the final status
// read from any text, and the confirmations of any report.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "lotw/lotw_log.h"
#include "lotw/tqsl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto status = lotw::ParseTqslStatus(text);
    if (status && (status->Code < 0 || status->Description.size() > text.size()))
        fuzz::Mismatch("a status that is not in the text");
    lotw::ProcessResult run;
    run.Started = true;
    run.ExitCode = 0;
    run.Output = text;
    const lotw::UploadVerdict v = lotw::JudgeUpload(run, 120);
    if (v.Mark != (status && (status->Code == 0 || status->Code == 9)))
        fuzz::Mismatch("marked without a status of 0 or 9");
    const lotw::ReportRead report = lotw::ReadReport(text);
    logbook::LogList lines{"ZZ9ZZ;DL1ABC;20120405143000;0;;;14070000;0;;CW;599;599;;;;;;;;;;;;;;;"};
    lotw::MarkConfirmations(lines, report.Confirmations, "20120501");
    if (lines.size() != 1 || lines[0].find('\n') != std::string::npos)
        fuzz::Mismatch("a report that broke the log line");
    return 0;
}
