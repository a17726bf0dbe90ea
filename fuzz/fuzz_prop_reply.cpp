// The propagation service's reply as the status bar button reads it: tags
// stripped, the "|"-ended fields, their pictures, colours and hint, and the
// version check.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "prop/prop_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    const std::string plain = prop::StripTags(body);
    if (plain.find('<') != std::string::npos) fuzz::Mismatch("a '<' left after stripping the tags");
    prop::PropFields fields;
    const int filled = prop::SplitReply(plain, fields);
    if (filled < 0 || filled > static_cast<int>(fields.size()))
        fuzz::Mismatch("more fields than the reply has");
    prop::PropHint(fields);
    for (const std::string& f : fields) {
        const int trend = prop::TrendPicture(f);
        if (trend < 0 || trend > 2) fuzz::Mismatch("a trend picture out of range");
        const int sun = prop::ConditionPicture(f);
        if (sun < -1 || sun > 2) fuzz::Mismatch("a sun picture out of range");
        std::uint32_t rgb = 0;
        prop::ForecastColour(f, rgb);
        if (prop::BandConditionOf(f).Name.empty())
            fuzz::Mismatch("a band condition without a name");
    }
    const std::string& reported = fields[prop::Version];
    if (prop::IsNewerVersion(reported, reported)) fuzz::Mismatch("a version newer than itself");
    if (prop::IsNewerVersion(reported, "2.03") && prop::IsNewerVersion("2.03", reported))
        fuzz::Mismatch("two versions each newer than the other");
    prop::PropUrlEncode(body);
    return 0;
}
