// The radio's replies: framing of the receive buffer and one handler per reply
// code. The pure pieces (framing, field reading, the front panel) are free
// functions; the handlers update the radio state and the display.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

class Tarvo;

namespace radio {

// Length of the first frame of buf (0: no complete frame yet). With countedTB
// a buffer starting with "TB" is a text reply whose length its count gives.
size_t FrameLength(std::string_view buf, bool countedTB);

// The digit at a 1-based position of a reply, or def when there is none.
int DigitAt(const std::string& reply, size_t pos, int def);
// The integer in positions from..to (1-based, inclusive), or def when that text
// is not an integer.
int NumberAt(const std::string& reply, size_t from, size_t to, int def);

// The handler index of a reply's two letters (1-based position in the code
// table), or 0 when they name no handled reply.
int ReplyCode(const std::string& reply);

// The front panel of a "DS" reply.
struct FrontPanel {
    std::string Text;       // the display with substitutions and decimal points
    bool ShowsFrequency = false;
    unsigned char A = 0, F = 0;  // annunciator and flag bytes
};
// model: 0 K2, anything else the K3 family rules. False when the reply is not
// exactly ten characters after its letters.
bool DecodeFrontPanel(const std::string& reply, int model, FrontPanel& out);

// Names shown in the display.
std::string ModeName(int radioModel, int radioMode, int dataSubMode);
std::string DataSubModeName(int subMode);

class ReplyParser {
public:
    explicit ReplyParser(Tarvo& app) : app_(app) {}
    // Consumes the complete replies at the front of the receive buffer.
    void ParseReplies();
    void Handle(const std::string& reply);
    // Whether a display reply without a frequency asked for the display
    // again since the last call (the link sends one "DS;" for them all).
    bool TakeDisplayRequest() { return std::exchange(display_again_, false); }

private:
    void HandlePS();
    void HandleIF(const std::string& r);
    void HandleBG(const std::string& r);
    void HandleKY(const std::string& r);
    void HandleTQ(const std::string& r);
    void HandlePC(const std::string& r);
    void HandleDB(const std::string& r);
    void HandleDS(const std::string& r);
    void HandleGT(const std::string& r);
    void HandleDT(const std::string& r);
    void HandleKS(const std::string& r);
    void HandleTB(const std::string& r);
    void SetTransmitting(bool tx);
    void ClassChange(int from, int to);
    void SelectLogMode();
    bool K3Family() const;
    Tarvo& app_;
    bool display_again_ = false;
};

}  // namespace radio
