// A datagram on the WSJT-X port: the message reader, what the link makes of
// a logged contact and of a decode, and the writer, whose bytes must read
// back as the same message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "logbook/log_record.h"
#include "wsjtx/contact.h"
#include "wsjtx/message.h"

namespace {

void CheckRecord(const wsjtx::Contact& c) {
    const logbook::TLogItems r = wsjtx::RecordOf(c, {"OH2XX", true, {60.2, -24.9}});
    for (const std::string& field : r)
        if (field.find(';') != std::string::npos) fuzz::Mismatch("a ';' in a record field");
    if (logbook::SplitLogLine(logbook::JoinLogItems(r))[logbook::field::Call] != r[1])
        fuzz::Mismatch("the call does not read back from the line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const wsjtx::ReadResult r = wsjtx::ReadMessage(bytes);
    if (r.Value.has_value() != (r.Error == wsjtx::ReadError::None))
        fuzz::Mismatch("a message and an error at once");
    if (!r.Value) return 0;
    // Compared as bytes: a NaN delta time is a value of the protocol too.
    const std::string written = wsjtx::WriteMessage(*r.Value);
    const wsjtx::ReadResult again = wsjtx::ReadMessage(written);
    if (!again.Value || wsjtx::WriteMessage(*again.Value) != written)
        fuzz::Mismatch("the written message reads back differently");
    const wsjtx::Body& body = r.Value->Fields;
    if (const auto* q = std::get_if<wsjtx::QSOLogged>(&body)) {
        if (auto c = wsjtx::ContactOf(*q, 3600)) CheckRecord(*c);
    } else if (const auto* a = std::get_if<wsjtx::LoggedADIF>(&body)) {
        if (auto c = wsjtx::ContactOfAdif(a->Text)) CheckRecord(*c);
    } else if (const auto* d = std::get_if<wsjtx::Decode>(&body)) {
        if (auto call = wsjtx::CallToAnswer(d->Message, "OH2XX"); call && call->empty())
            fuzz::Mismatch("an empty call to answer");
    }
    return 0;
}
