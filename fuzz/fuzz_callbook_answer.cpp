// The call books' XML answers (QRZ.com and HamQTH) and the base call of a
// portable call: no input may give a field that breaks a log line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "callbook/callbook_answer.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (callbook::Service s : {callbook::Service::Qrz, callbook::Service::HamQth}) {
        const callbook::Answer a = callbook::ParseAnswer(s, text);
        for (const std::string* f : {&a.Found.Name, &a.Found.Qth, &a.Found.Locator})
            if (f->find_first_of(";\r\n") != std::string::npos)
                fuzz::Mismatch("a field with a line break or ';'");
    }
    const std::string base = callbook::BaseCall(text);
    if (base.size() > text.size() || base.find('/') != std::string::npos)
        fuzz::Mismatch("a base call with a '/' or longer than the call");
    return 0;
}
