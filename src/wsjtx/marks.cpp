/*
 * Leads from a station's state in the log to a mark, from the mark to a configured colour, and
 * from that to the highlight message for WSJT-X. A setting ParseColor refuses stays empty, and
 * HighlightOf then sends the clearing form.
 */
#include "wsjtx/marks.h"

#include "wsjtx/contact.h"

namespace wsjtx {

Mark MarkOf(const logbook::WorkedState& w, bool contestMode) {
    // In a contest, a station worked before but no duplicate goes on to the country tests.
    if (contestMode ? w.Dupe : w.Worked) return Mark::Worked;
    if (w.NewCountry) return Mark::NewCountry;
    if (w.NewBandCountry) return Mark::NewBandCountry;
    return Mark::None;
}

MarkColors MarkColorsOf(const std::string& newCountry, const std::string& newBandCountry,
                        const std::string& worked) {
    return {ParseColor(newCountry), ParseColor(newBandCountry), ParseColor(worked)};
}

std::optional<QColor> BackgroundOf(Mark m, const MarkColors& colors) {
    switch (m) {
        case Mark::NewCountry: return colors.NewCountry;
        case Mark::NewBandCountry: return colors.NewBandCountry;
        case Mark::Worked: return colors.Worked;
        case Mark::None: break;
    }
    return std::nullopt;
}

HighlightCallsign HighlightOf(const std::string& call, Mark m, const MarkColors& colors) {
    HighlightCallsign h;
    h.Call = call;
    const std::optional<QColor> bg = BackgroundOf(m, colors);
    if (!bg) return h;  // invalid colours: WSJT-X drops the call's highlight
    h.Background = *bg;
    // Relative luminance of the 16-bit channels, by the weights of Rec. 601.
    const double y = 0.299 * bg->Red + 0.587 * bg->Green + 0.114 * bg->Blue;
    // The limit is half of 65535: full yellow reaches about 58064 and takes black text, full blue
    // about 7471 and takes white.
    h.Foreground = y > 0.5 * 0xffff ? QColor::Rgb(0, 0, 0) : QColor::Rgb(0xff, 0xff, 0xff);
    return h;
}

}  // namespace wsjtx
