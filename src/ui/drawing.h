// Vector pictures: a list of shapes that a subsystem draws into and a backend
// paints (cairo in the window, nothing headless: tests read the shapes back).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/control.h"
#include "ui/types.h"

namespace ui {

struct PointF {
    double X = 0, Y = 0;
    bool operator==(const PointF&) const = default;
};

enum class TextAlign { Left, Center, Right };

struct Shape {
    enum class Type { Line, Polygon, Rect, Circle, Text };
    Type Kind = Type::Line;
    // Line: the polyline; Polygon: one ring, closed by the painter; Rect: the
    // top-left corner and the far corner; Circle: the centre; Text: where the
    // text's base line is anchored (Align says which end).
    std::vector<PointF> Points;
    // Polygon: further rings cut out of it (filled even-odd).
    std::vector<std::vector<PointF>> Holes;
    double Radius = 0;
    Color Stroke = clDefault;  // clDefault: no outline
    Color Fill = clDefault;    // clDefault: not filled
    double Width = 1;
    std::string Text;
    double TextSize = 11;
    TextAlign Align = TextAlign::Left;
    bool Bold = false;
    // What the shape shows ("bar 20m 14", "country DEU"): for tests and for
    // finding what was clicked; never painted.
    std::string Tag;
};

class Drawing {
public:
    void Clear(Color background);
    Color Background() const { return background_; }
    const std::vector<Shape>& Shapes() const { return shapes_; }

    Shape& Line(PointF a, PointF b, Color stroke, double width = 1);
    Shape& Polyline(std::vector<PointF> points, Color stroke, double width = 1);
    Shape& Polygon(std::vector<PointF> points, Color fill, Color stroke, double width = 1);
    Shape& Rect(double x, double y, double w, double h, Color fill, Color stroke = clDefault);
    Shape& Circle(PointF centre, double radius, Color fill, Color stroke, double width = 1);
    Shape& Text(PointF at, std::string text, Color colour, double size = 11,
                TextAlign align = TextAlign::Left);

    // The shapes whose tag begins with prefix, and the texts drawn.
    std::vector<const Shape*> Tagged(std::string_view prefix) const;
    std::vector<std::string> Texts() const;

private:
    Color background_ = clWhite;
    std::vector<Shape> shapes_;
};

// A control showing a Drawing at its own size.
class PaintBox : public Control {
public:
    PaintBox(Control& parent, std::string name);
    Drawing& Picture() { return drawing_; }
    const Drawing& Picture() const { return drawing_; }
    // Tells the peer the drawing changed.
    void Invalidate() { Notify(Prop::Picture); }

private:
    Drawing drawing_;
};

// Paints the drawing into a w x h image and returns it as PNG bytes; empty
// when cairo could not make it.
std::string DrawingToPng(const Drawing& drawing, int w, int h);

}  // namespace ui
