#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// A picture as the shapes it is drawn with, in its own pixels (x from the
// left, y down from the top), for back-ends that draw it alike: SVG
// (SvgShapes.h) and cairo (CairoShapes.h). What one picture is made of is
// decided once, here; how each back-end puts a shape down is the back-end's.

struct Rgb {
    unsigned char red, green, blue;
    bool operator==(const Rgb&) const = default;
};

struct FramePoint {
    double x, y;
};

enum class LineCap { round, butt };

// Straight lines from ends[0] to ends[1], ends[2] to ends[3], ..., stroked
// alike, dashed when dash[0] > 0 (dash[0] drawn, dash[1] left), each line
// and each dash ending round or square.
struct LinesShape {
    std::vector<FramePoint> ends;
    Rgb colour;
    double width;
    double opacity = 1.0;
    double dash[2] = {0.0, 0.0};
    LineCap cap = LineCap::round;
    // The class of the SVG element, for a reader that looks for the shape.
    const char* svgClass = nullptr;
};

struct DiscShape {
    FramePoint centre;
    double radius;
    Rgb colour;
};

enum class TextAnchor { start, middle };

// One line of text in the pictures' sans-serif face; at is on its baseline,
// at its start or its middle.
struct TextShape {
    FramePoint at;
    double size;  // the font's size, pixels
    Rgb colour;
    TextAnchor anchor;
    std::string content;  // UTF-8
};

// The shapes of one picture on its ground, drawn in the order they were
// added, each over those before. (Three lists and their order rather than
// one list of variants: GCC 12 warns of the variant's moves.)
class FrameShapes {
public:
    double width = 0.0, height = 0.0;
    Rgb ground = {0, 0, 0};  // the whole picture's, under every shape

    void add(LinesShape shape) { keep(lines_, std::move(shape)); }
    void add(DiscShape shape) { keep(discs_, std::move(shape)); }
    void add(TextShape shape) { keep(texts_, std::move(shape)); }
    void clear();

    // Calls visit with each shape in order.
    template <class Visitor>
    void forEach(Visitor&& visit) const {
        for (const Step& step : order_) {
            switch (step.kind) {
                case Kind::lines:
                    visit(lines_[step.index]);
                    break;
                case Kind::disc:
                    visit(discs_[step.index]);
                    break;
                case Kind::text:
                    visit(texts_[step.index]);
                    break;
            }
        }
    }

private:
    enum class Kind { lines, disc, text };
    struct Step {
        Kind kind;
        std::size_t index;
    };
    static constexpr Kind kindOf(const LinesShape*) { return Kind::lines; }
    static constexpr Kind kindOf(const DiscShape*) { return Kind::disc; }
    static constexpr Kind kindOf(const TextShape*) { return Kind::text; }
    template <class Shape>
    void keep(std::vector<Shape>& list, Shape&& shape) {
        order_.push_back({kindOf(static_cast<const Shape*>(nullptr)), list.size()});
        list.push_back(std::move(shape));
    }

    std::vector<LinesShape> lines_;
    std::vector<DiscShape> discs_;
    std::vector<TextShape> texts_;
    std::vector<Step> order_;
};

inline void FrameShapes::clear() {
    lines_.clear();
    discs_.clear();
    texts_.clear();
    order_.clear();
}
