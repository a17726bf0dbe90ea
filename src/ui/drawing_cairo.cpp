/*
 * Replays a Drawing's shapes onto a cairo context in list order, so later shapes cover earlier
 * ones. Each shape builds a path, paints it and leaves the path empty for the next. The PNG writer
 * runs the same painter on an image surface in memory and collects the encoded bytes in a string.
 */
#include "ui/drawing_cairo.h"

#include <numbers>

namespace ui {

namespace {

// Splits 0xRRGGBB into cairo's 0 to 1 range: 0xFF0000 gives 1, 0, 0. Callers deal with clDefault
// first, as it means no colour.
void SetColour(cairo_t* cr, Color c) {
    cairo_set_source_rgb(cr, static_cast<double>((c >> 16) & 0xFF) / 255.0,
                         static_cast<double>((c >> 8) & 0xFF) / 255.0,
                         static_cast<double>(c & 0xFF) / 255.0);
}

// Fills and then outlines the current path, as the shape asks.
void FillAndStroke(cairo_t* cr, const Shape& s) {
    if (s.Fill != clDefault) {
        SetColour(cr, s.Fill);
        // cairo_fill would consume the path, so it is preserved when an outline still has to
        // follow.
        if (s.Stroke != clDefault) cairo_fill_preserve(cr);
        else cairo_fill(cr);
    }
    if (s.Stroke != clDefault) {
        SetColour(cr, s.Stroke);
        cairo_set_line_width(cr, s.Width);
        cairo_stroke(cr);
    }
    // With neither fill nor stroke the path is still there and would become part of the next
    // shape.
    cairo_new_path(cr);
}

void PathOf(cairo_t* cr, const std::vector<PointF>& pts) {
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (i == 0) cairo_move_to(cr, pts[i].X, pts[i].Y);
        else cairo_line_to(cr, pts[i].X, pts[i].Y);
    }
}

}  // namespace

void PaintDrawing(cairo_t* cr, const Drawing& drawing, int w, int h) {
    // The clip, line join, fill rule, font and colour set below are undone by the restore at the
    // end.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    SetColour(cr, drawing.Background() == clDefault ? clWhite : drawing.Background());
    cairo_paint(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const Shape& s : drawing.Shapes()) {
        // Lets the cases below read Points[0] without a check.
        if (s.Points.empty()) continue;
        switch (s.Kind) {
            case Shape::Type::Line:
                if (s.Stroke == clDefault || s.Points.size() < 2) break;
                PathOf(cr, s.Points);
                SetColour(cr, s.Stroke);
                cairo_set_line_width(cr, s.Width);
                cairo_stroke(cr);
                break;
            case Shape::Type::Polygon:
                if (s.Points.size() < 3) break;
                PathOf(cr, s.Points);
                cairo_close_path(cr);
                for (const auto& hole : s.Holes) {
                    cairo_new_sub_path(cr);
                    PathOf(cr, hole);
                    cairo_close_path(cr);
                }
                // Even-odd makes holes work whatever direction their rings run: a ray from inside
                // a hole crosses two edges, an even count, so it stays unfilled.
                cairo_set_fill_rule(
                    cr, s.Holes.empty() ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
                FillAndStroke(cr, s);
                break;
            case Shape::Type::Rect:
                if (s.Points.size() < 2) break;
                cairo_rectangle(cr, s.Points[0].X, s.Points[0].Y, s.Points[1].X - s.Points[0].X,
                                s.Points[1].Y - s.Points[0].Y);
                FillAndStroke(cr, s);
                break;
            case Shape::Type::Circle:
                // Without a fresh sub-path, cairo_arc would draw a line from any current point to
                // the start of the arc.
                cairo_new_sub_path(cr);
                cairo_arc(cr, s.Points[0].X, s.Points[0].Y, s.Radius, 0, 2 * std::numbers::pi);
                FillAndStroke(cr, s);
                break;
            case Shape::Type::Text: {
                if (s.Text.empty()) break;
                cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                                       s.Bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
                cairo_set_font_size(cr, s.TextSize);
                cairo_text_extents_t ext;
                // Measured after the font and size are set, since the advance depends on both.
                // With the anchor at 100 and an advance of 40, centred text starts at 80 and
                // right-aligned text at 60.
                cairo_text_extents(cr, s.Text.c_str(), &ext);
                double x = s.Points[0].X;
                if (s.Align == TextAlign::Center) x -= ext.x_advance / 2;
                else if (s.Align == TextAlign::Right) x -= ext.x_advance;
                SetColour(cr, s.Fill == clDefault ? clBlack : s.Fill);
                cairo_move_to(cr, x, s.Points[0].Y);
                cairo_show_text(cr, s.Text.c_str());
                // cairo_show_text leaves a current point after the text; this drops it.
                cairo_new_path(cr);
                break;
            }
        }
    }
    cairo_restore(cr);
}

std::string DrawingToPng(const Drawing& drawing, int w, int h) {
    std::string out;
    if (w <= 0 || h <= 0) return out;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // On failure cairo returns an error surface rather than null, and it is released the same
        // way.
        cairo_surface_destroy(surface);
        return out;
    }
    cairo_t* cr = cairo_create(surface);
    PaintDrawing(cr, drawing, w, h);
    cairo_destroy(cr);
    // Cairo calls this repeatedly with pieces of the file; closure is the output string.
    auto write = [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    // A failed write may leave part of a PNG behind, so it is dropped and the caller sees empty.
    if (cairo_surface_write_to_png_stream(surface, write, &out) != CAIRO_STATUS_SUCCESS)
        out.clear();
    cairo_surface_destroy(surface);
    return out;
}

}  // namespace ui
