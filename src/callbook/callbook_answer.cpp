/*
 * Builds the request URLs for the two call-book services and turns their XML replies into one
 * Answer shape, so the caller need not know which service spoke. ServiceOf picks the service from
 * a setting, LoginUrl asks for a session key, LookupUrl spends that key on a call, and ParseAnswer
 * sorts the reply into a kind to act on. Nothing here keeps state or does network work: the key
 * passes from one answer to the next URL through the caller.
 */
#include "callbook/callbook_answer.h"

#include <pugixml.hpp>

#include "exchange/eqsl.h"

namespace callbook {

namespace {

// Folds ASCII letters only, so the bytes of UTF-8 text pass through unchanged whatever the locale
// is.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Cuts spaces and control characters at both ends. The cast matters where char is signed: the
// bytes of UTF-8 letters would be negative there and count as blank.
std::string Trimmed(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return std::string(s);
}

// The text of a child element, trimmed; line breaks and ';' never reach a
// log field from here.
std::string Text(const pugi::xml_node& n, const char* name) {
    // A missing element is no error: pugixml gives a null node whose text is "", so callers test
    // for empty.
    std::string t = Trimmed(n.child(name).text().as_string());
    for (char& c : t)
        if (c == '\r' || c == '\n' || c == '\t' || c == ';') c = ' ';
    return t;
}

bool Parse(pugi::xml_document& doc, std::string_view xml) {
    return static_cast<bool>(doc.load_buffer(xml.data(), xml.size(), pugi::parse_default));
}

// Extends a query that is already there: "x?a=1" with "b=2" gives "x?a=1&b=2", while plain "x"
// gives "x?b=2".
std::string Join(const std::string& base, const std::string& query) {
    return base + (base.find('?') == std::string::npos ? "?" : "&") + query;
}

}  // namespace

Service ServiceOf(std::string_view setting) {
    const std::string s = Lower(Trimmed(setting));
    if (s == "qrz.com" || s == "qrz") return Service::Qrz;
    if (s == "hamqth" || s == "hamqth.com") return Service::HamQth;
    return Service::None;
}

const char* ServiceName(Service s) {
    switch (s) {
        case Service::Qrz: return "QRZ.com";
        case Service::HamQth: return "HamQTH";
        case Service::None: break;
    }
    return "None";
}

const char* DefaultUrl(Service s) {
    switch (s) {
        case Service::Qrz: return "https://xmldata.qrz.com/xml/current/";
        case Service::HamQth: return "https://www.hamqth.com/xml.php";
        case Service::None: break;
    }
    return "";
}

std::string LoginUrl(Service s, const std::string& base, const std::string& user,
                     const std::string& password) {
    using exchange::URLEncode;
    // The QRZ.com fields are joined by ';' and the HamQTH ones by '&'. Only the values go through
    // URLEncode, since the separators must stay as they are.
    if (s == Service::Qrz)
        return Join(base, "username=" + URLEncode(user) + ";password=" + URLEncode(password) +
                              ";agent=" + kAgent);
    return Join(base, "u=" + URLEncode(user) + "&p=" + URLEncode(password));
}

std::string LookupUrl(Service s, const std::string& base, const std::string& key,
                      const std::string& call) {
    using exchange::URLEncode;
    if (s == Service::Qrz)
        return Join(base, "s=" + URLEncode(key) + ";callsign=" + URLEncode(call));
    return Join(base, "id=" + URLEncode(key) + "&callsign=" + URLEncode(call) + "&prg=" + kAgent);
}

Answer ParseQrz(std::string_view xml) {
    Answer a;
    pugi::xml_document doc;
    if (!Parse(doc, xml)) {
        a.Message = "the answer is not XML";
        return a;
    }
    const pugi::xml_node root = doc.child("QRZDatabase");
    if (!root) {
        a.Message = "the answer is not a QRZ.com answer";
        return a;
    }
    const pugi::xml_node session = root.child("Session");
    // Read before the branches, so a key sent along with a station or an error still reaches the
    // caller.
    a.Key = Text(session, "Key");
    const std::string error = Text(session, "Error");
    const pugi::xml_node call = root.child("Callsign");
    if (call) {
        a.What = Answer::Kind::Found;
        a.Found.Call = Text(call, "call");
        a.Found.Name = Text(call, "fname");
        if (a.Found.Name.empty()) a.Found.Name = Text(call, "name");
        a.Found.Qth = Text(call, "addr2");
        a.Found.Locator = Text(call, "grid");
        a.Found.Country = Text(call, "country");
        return a;
    }
    // An error text outranks a key: an answer holding both is not taken for a fresh session.
    const std::string e = Lower(error);
    if (e.starts_with("not found")) a.What = Answer::Kind::NotFound;
    else if (e.find("session timeout") != std::string::npos ||
             e.find("invalid session key") != std::string::npos)
        a.What = Answer::Kind::Expired;
    else if (e.find("password incorrect") != std::string::npos ||
             e.find("username/password") != std::string::npos)
        a.What = Answer::Kind::BadLogin;
    else if (!error.empty()) a.What = Answer::Kind::Failed;
    else if (!a.Key.empty()) a.What = Answer::Kind::Session;
    else a.What = Answer::Kind::Failed;
    a.Message = error;
    return a;
}

Answer ParseHamQth(std::string_view xml) {
    Answer a;
    pugi::xml_document doc;
    if (!Parse(doc, xml)) {
        a.Message = "the answer is not XML";
        return a;
    }
    const pugi::xml_node root = doc.child("HamQTH");
    if (!root) {
        a.Message = "the answer is not a HamQTH answer";
        return a;
    }
    // A station returns before the session element is read, so Key stays empty in a Found answer
    // from here.
    const pugi::xml_node search = root.child("search");
    if (search) {
        a.What = Answer::Kind::Found;
        a.Found.Call = Text(search, "callsign");
        a.Found.Name = Text(search, "nick");
        if (a.Found.Name.empty()) a.Found.Name = Text(search, "adr_name");
        a.Found.Qth = Text(search, "qth");
        if (a.Found.Qth.empty()) a.Found.Qth = Text(search, "adr_city");
        a.Found.Locator = Text(search, "grid");
        a.Found.Country = Text(search, "country");
        return a;
    }
    const pugi::xml_node session = root.child("session");
    a.Key = Text(session, "session_id");
    const std::string error = Text(session, "error");
    const std::string e = Lower(error);
    // A text that mentions a session is not taken for a missing call, even with "not found" in it;
    // it goes on to the tests below.
    if (e.find("not found") != std::string::npos && e.find("session") == std::string::npos)
        a.What = Answer::Kind::NotFound;
    else if (e.find("expired") != std::string::npos ||
             e.find("session does not exist") != std::string::npos)
        a.What = Answer::Kind::Expired;
    else if (e.find("wrong user name or password") != std::string::npos)
        a.What = Answer::Kind::BadLogin;
    else if (!error.empty()) a.What = Answer::Kind::Failed;
    else if (!a.Key.empty()) a.What = Answer::Kind::Session;
    else a.What = Answer::Kind::Failed;
    a.Message = error;
    return a;
}

Answer ParseAnswer(Service s, std::string_view xml) {
    // Whatever is not Qrz, None included, is read as HamQTH, so the service has to be chosen
    // before this.
    return s == Service::Qrz ? ParseQrz(xml) : ParseHamQth(xml);
}

std::string BaseCall(std::string_view call) {
    std::string_view best;
    std::size_t start = 0;
    // The <= admits the empty part after a trailing '/'. Without a '/', a call of six characters
    // sets start to 7 and ends the loop.
    while (start <= call.size()) {
        std::size_t end = call.find('/', start);
        if (end == std::string_view::npos) end = call.size();
        const std::string_view part = call.substr(start, end - start);
        // Strictly longer, so the first of equally long parts wins: "AB1C/DE2F" gives "AB1C".
        if (part.size() > best.size()) best = part;
        start = end + 1;
    }
    return std::string(best);
}

}  // namespace callbook
