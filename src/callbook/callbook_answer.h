// The call-book services' XML interfaces (QRZ.com and HamQTH): the login
// and look-up addresses, and what their answers say.
#pragma once

#include <string>
#include <string_view>

namespace callbook {

enum class Service { None, Qrz, HamQth };

// "QRZ.com", "HamQTH" (any case); anything else is None.
Service ServiceOf(std::string_view setting);
// The name shown on the status line.
const char* ServiceName(Service s);
// The service's own XML address.
const char* DefaultUrl(Service s);

// What the program tells the service it is.
inline constexpr const char* kAgent = "Tarvo";

// Both hold the password or the session key: never shown.
std::string LoginUrl(Service s, const std::string& base, const std::string& user,
                     const std::string& password);
std::string LookupUrl(Service s, const std::string& base, const std::string& key,
                      const std::string& call);

struct Station {
    std::string Call, Name, Qth, Locator, Country;
    bool operator==(const Station&) const = default;
};

struct Answer {
    enum class Kind {
        Session,   // a login's key
        Found,     // a station
        NotFound,  // no such call
        Expired,   // the session key is no longer good: log in again
        BadLogin,  // wrong user name or password
        Failed,    // anything else the service said (Message), or no answer of its shape
    };
    Kind What = Kind::Failed;
    std::string Key;  // a session key when the answer holds one
    Station Found;
    std::string Message;
};

Answer ParseQrz(std::string_view xml);
Answer ParseHamQth(std::string_view xml);
Answer ParseAnswer(Service s, std::string_view xml);

// The call without what a portable operation adds: the longest of the
// parts between '/' ("EA8/DL1ABC/P" gives "DL1ABC"); the call itself when it
// has no '/'.
std::string BaseCall(std::string_view call);

}  // namespace callbook
