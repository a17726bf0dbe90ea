/*
 * Runs a node's byte stream through libtelnet and sorts what comes out into received text and
 * bytes to write. Receive and Send both call libtelnet, which calls EventHandler back before they
 * return; data events end up in text_, send events in output_, where they wait for the owner to
 * write them. text_ and lineStart_ belong together: whatever cuts the front of text_ has to move
 * lineStart_ by the same amount.
 */
#include "cluster/telnet_codec.h"

#include <libtelnet.h>

namespace cluster {

// libtelnet keeps the this pointer for its callbacks, so the object must stay at one address.
TelnetCodec::TelnetCodec(std::string termType) : termType_(std::move(termType)) {
    // Proxy mode: libtelnet reports each option request and sends nothing by
    // itself, so every request gets exactly the answer below, including the
    // ones its RFC 1143 bookkeeping would leave unanswered.
    telnet_ = telnet_init(nullptr, &TelnetCodec::EventHandler, TELNET_FLAG_PROXY, this);
}

TelnetCodec::~TelnetCodec() {
    if (telnet_) telnet_free(telnet_);
}

void TelnetCodec::EventHandler(telnet_t*, telnet_event_t* ev, void* self) {
    static_cast<TelnetCodec*>(self)->OnEvent(*ev);
}

void TelnetCodec::OnEvent(telnet_event_t& ev) {
    switch (ev.type) {
        case TELNET_EV_DATA: AddText(ev.data.buffer, ev.data.size); break;
        // Answers to option requests arrive here too, so they leave in order with the text from
        // Send.
        case TELNET_EV_SEND: output_.append(ev.data.buffer, ev.data.size); break;
        // Of the node's offers only suppress-go-ahead is accepted; of its requests to us, below,
        // only the terminal type.
        case TELNET_EV_WILL:
            telnet_negotiate(telnet_, ev.neg.telopt == TELNET_TELOPT_SGA ? TELNET_DO : TELNET_DONT,
                             ev.neg.telopt);
            break;
        case TELNET_EV_WONT: telnet_negotiate(telnet_, TELNET_DONT, ev.neg.telopt); break;
        case TELNET_EV_DO:
            telnet_negotiate(telnet_,
                             ev.neg.telopt == TELNET_TELOPT_TTYPE ? TELNET_WILL : TELNET_WONT,
                             ev.neg.telopt);
            break;
        case TELNET_EV_DONT: telnet_negotiate(telnet_, TELNET_WONT, ev.neg.telopt); break;
        case TELNET_EV_TTYPE:
            if (ev.ttype.cmd == TELNET_TTYPE_SEND) telnet_ttype_is(telnet_, termType_.c_str());
            break;
        default: break;  // other sub-negotiations and protocol warnings are the node's affair
    }
}

// Lines end at '\r', so a '\n' after it opens the next line. With "ab\rcd" on an empty buffer,
// text_ holds 5 bytes and lineStart_ is 3, at the c. A tail without '\r' that passes kMaxLine is
// cut back to lineStart_, and dropping_ swallows the rest across calls.
void TelnetCodec::AddText(const char* data, std::size_t size) {
    const std::string_view in(data, size);
    std::size_t at = 0;
    while (at < in.size()) {
        const std::size_t cr = in.find('\r', at);
        const std::size_t end = cr == std::string_view::npos ? in.size() : cr + 1;
        if (!dropping_) {
            text_.append(in.substr(at, end - at));
            if (cr != std::string_view::npos) {
                lineStart_ = text_.size();
            } else if (text_.size() - lineStart_ > kMaxLine) {
                text_.resize(lineStart_);
                dropping_ = true;
            }
        } else if (cr != std::string_view::npos) {
            // The dropped line ends here; its line end stays, so that what
            // follows starts a line of its own.
            text_ += '\r';
            lineStart_ = text_.size();
            dropping_ = false;
        }
        at = end;
    }
}

bool TelnetCodec::Skip(std::string_view what) {
    const std::size_t at = text_.find(what);
    if (at == std::string::npos) return false;
    text_.erase(0, at + what.size());
    // When the cut reaches past lineStart_, the text left begins inside that unfinished line, so
    // its start becomes 0 instead of wrapping below it.
    lineStart_ = lineStart_ > at + what.size() ? lineStart_ - (at + what.size()) : 0;
    return true;
}

std::optional<std::string> TelnetCodec::Take(std::string_view what) {
    const std::size_t at = text_.find(what);
    if (at == std::string::npos) return std::nullopt;
    std::string before = text_.substr(0, at);
    text_.erase(0, at + what.size());
    lineStart_ = lineStart_ > at + what.size() ? lineStart_ - (at + what.size()) : 0;
    return before;
}

void TelnetCodec::KeepNewest(std::size_t keep) {
    if (text_.size() <= keep) return;
    const std::size_t drop = text_.size() - keep;
    text_.erase(0, drop);
    lineStart_ = lineStart_ > drop ? lineStart_ - drop : 0;
}

void TelnetCodec::Receive(std::string_view bytes) {
    if (!bytes.empty()) telnet_recv(telnet_, bytes.data(), bytes.size());
}

void TelnetCodec::Send(std::string_view text) { telnet_send(telnet_, text.data(), text.size()); }

}  // namespace cluster
