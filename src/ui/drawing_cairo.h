// Paints a Drawing with cairo: the window's peer and the PNG writer share it.
#pragma once

#include <cairo.h>

#include "ui/drawing.h"

namespace ui {

void PaintDrawing(cairo_t* cr, const Drawing& drawing, int w, int h);

}  // namespace ui
