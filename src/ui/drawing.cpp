/*
 * Records drawing calls as shapes in a list, in call order, without painting anything. The adding
 * methods append a shape, fill in the fields its kind uses and return a reference, so the caller
 * can go on to set extras such as Tag, Bold or Holes. Two queries read the list back, by tag or by
 * text.
 */
#include "ui/drawing.h"

#include <utility>

namespace ui {

void Drawing::Clear(Color background) {
    background_ = background;
    shapes_.clear();
}

Shape& Drawing::Line(PointF a, PointF b, Color stroke, double width) {
    return Polyline({a, b}, stroke, width);
}

// The reference points into the vector, so finish with it before adding another shape or calling
// Clear.
Shape& Drawing::Polyline(std::vector<PointF> points, Color stroke, double width) {
    Shape& s = shapes_.emplace_back();
    s.Kind = Shape::Type::Line;
    s.Points = std::move(points);
    s.Stroke = stroke;
    s.Width = width;
    return s;
}

Shape& Drawing::Polygon(std::vector<PointF> points, Color fill, Color stroke, double width) {
    Shape& s = shapes_.emplace_back();
    s.Kind = Shape::Type::Polygon;
    s.Points = std::move(points);
    s.Fill = fill;
    s.Stroke = stroke;
    s.Width = width;
    return s;
}

// Stores two corners, not a size: x 10, y 20, w 30, h 5 becomes (10, 20) and (40, 25).
Shape& Drawing::Rect(double x, double y, double w, double h, Color fill, Color stroke) {
    Shape& s = shapes_.emplace_back();
    s.Kind = Shape::Type::Rect;
    s.Points = {{x, y}, {x + w, y + h}};
    s.Fill = fill;
    s.Stroke = stroke;
    return s;
}

Shape& Drawing::Circle(PointF centre, double radius, Color fill, Color stroke, double width) {
    Shape& s = shapes_.emplace_back();
    s.Kind = Shape::Type::Circle;
    s.Points = {centre};
    s.Radius = radius;
    s.Fill = fill;
    s.Stroke = stroke;
    s.Width = width;
    return s;
}

Shape& Drawing::Text(PointF at, std::string text, Color colour, double size, TextAlign align) {
    Shape& s = shapes_.emplace_back();
    s.Kind = Shape::Type::Text;
    s.Points = {at};
    s.Text = std::move(text);
    // The painter takes the text colour from Fill; Stroke stays clDefault.
    s.Fill = colour;
    s.TextSize = size;
    s.Align = align;
    return s;
}

// The pointers go stale once a shape is added or the list is cleared.
std::vector<const Shape*> Drawing::Tagged(std::string_view prefix) const {
    std::vector<const Shape*> out;
    for (const Shape& s : shapes_)
        if (std::string_view(s.Tag).starts_with(prefix)) out.push_back(&s);
    return out;
}

std::vector<std::string> Drawing::Texts() const {
    std::vector<std::string> out;
    for (const Shape& s : shapes_)
        if (s.Kind == Shape::Type::Text) out.push_back(s.Text);
    return out;
}

PaintBox::PaintBox(Control& parent, std::string name)
    : Control(&parent, std::move(name), Kind::PaintBox) {}

}  // namespace ui
