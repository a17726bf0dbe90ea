// Pictures the program names (Image::PictureName) instead of drawing them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ui::gtk {

// Draws the named picture for a control of width x height into px (bw x bh
// pixels, 0xRRGGBB). Returns false for a name it does not know.
bool BuiltInPicture(const std::string& name, int width, int height, int& bw, int& bh,
                    std::vector<std::uint32_t>& px);

}  // namespace ui::gtk
