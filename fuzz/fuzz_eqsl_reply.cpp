// The eQSL service's reply to an upload: the answer line taken from the body
// and the rule that decides whether the contact counts as sent.
#include <cstddef>
#include <cstdint>
#include <string>

#include "exchange/eqsl.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    const std::string answer = exchange::EqslAnswer(body);
    if (answer.size() > body.size()) fuzz::Mismatch("an answer longer than the reply");
    if (answer != body && answer.find("<BR>") != std::string::npos)
        fuzz::Mismatch("a <BR> left in the answer");
    exchange::URLEncode(body);
    return 0;
}
