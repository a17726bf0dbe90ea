// The contest aids' two file readers, call lists and call histories, and the
// call index built from a list compared with the plain scan.
#include <cstddef>
#include <cstdint>
#include <string>

#include "contest/call_history.h"
#include "contest/call_index.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The input is a call list, a 0 byte, a call history, a 0 byte, texts typed (one a line).
    const std::size_t a = text.find('\0');
    const std::size_t b = a == std::string::npos ? std::string::npos : text.find('\0', a + 1);
    const std::string list = text.substr(0, a);
    const std::string history =
        a == std::string::npos ? text : text.substr(a + 1, b == std::string::npos ? b : b - a - 1);
    const std::string typed = b == std::string::npos ? "K3\nW1AW\nDL1ABC/P" : text.substr(b + 1);

    const std::vector<std::string> calls = contest::ReadCallList(list);
    contest::CallIndex index;
    // Half the calls at once, the rest one at a time, as the log's calls come.
    const std::size_t half = calls.size() / 2;
    index.Build({calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(half)});
    for (std::size_t i = half; i < calls.size(); ++i) index.Add(calls[i]);
    int n = 0;
    for (const std::string& t : fuzz::Lines(typed)) {
        if (++n > 32) break;
        if (index.Partial(t, 8) != contest::PartialPlain(calls, t, 8))
            fuzz::Mismatch("Partial and the plain scan");
        if (index.OneOff(t, 8) != contest::OneOffPlain(calls, t, 8))
            fuzz::Mismatch("OneOff and the plain scan");
    }

    const contest::CallHistory h = contest::ReadCallHistory(history);
    for (const std::string& line : fuzz::Lines(history)) {
        const std::vector<std::string> fields = contest::SplitHistoryLine(line);
        if (fields.empty()) fuzz::Mismatch("a line without a field");
        if (const contest::HistoryEntry* e = h.Find(fields[0])) {
            const contest::HistoryFill fill = contest::FillFromHistory(*e, {"", "x", "", true});
            if (fill.Qth) fuzz::Mismatch("history filled a field holding text");
        }
    }
    return 0;
}
