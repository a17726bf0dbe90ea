// Country and prefix files as the program loads them, and the call lookup
// through the index compared with the line-by-line search.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "logbook/country_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The input is prefix file, a 0 byte, country file, a 0 byte, calls (one a line).
    const std::size_t a = text.find('\0');
    const std::size_t b = a == std::string::npos ? std::string::npos : text.find('\0', a + 1);
    const std::string prefix = a == std::string::npos ? std::string() : text.substr(0, a);
    const std::string country =
        a == std::string::npos ? text : text.substr(a + 1, b == std::string::npos ? b : b - a - 1);
    std::string calls =
        b == std::string::npos ? "DL1ABC\nG4XYZ\n4U1UN\nAB1CD/P" : text.substr(b + 1);
    const logbook::CountryData cd(prefix, country);
    std::size_t start = 0;
    for (int n = 0; n < 64 && start <= calls.size(); ++n) {
        std::size_t end = calls.find('\n', start);
        if (end == std::string::npos) end = calls.size();
        const std::string call = calls.substr(start, end - start);
        if (logbook::LookupCountry(cd, call) != logbook::LookupCountryPlain(cd, call))
            fuzz::Mismatch("LookupCountry and the plain search");
        start = end + 1;
    }
    return 0;
}
