#pragma once

#include <optional>
#include <string>
#include <vector>

// A point on the page, pixels.
struct Pixel {
    double x, y;
};

// A rectangle on the page, pixels, y down.
struct PageBox {
    double left, top, right, bottom;
    bool overlaps(const PageBox& other, double gap) const {
        return left < other.right + gap && other.left < right + gap && top < other.bottom + gap &&
               other.top < bottom + gap;
    }
    bool inside(const PageBox& bounds) const {
        return left >= bounds.left && right <= bounds.right && top >= bounds.top &&
               bottom <= bounds.bottom;
    }
};

struct LabelStyle {
    double size;  // font size, pixels
    bool bold;
};

// The box a line of text covers when its baseline starts at (x, y). The
// widths are those of the pictures' first font (DejaVu Sans) rounded up, so
// that the box holds the text in it and in the narrower fallbacks.
PageBox textBox(double x, double y, const std::string& text, LabelStyle style);
double textWidth(const std::string& text, LabelStyle style);

// A label as placed: where its baseline starts, the box it covers, and
// whether it sits far enough from its point to need a line to it.
struct PlacedLabel {
    double x, y;
    PageBox box;
    bool leader;
    Pixel from;  // the leader's start, on the point's side
    Pixel to;    // the leader's end, on the box
};

// Places the labels of one panel one by one: each goes to the first place,
// near its point and as much as possible in the direction asked for, where it
// lies wholly inside the panel and covers no label placed before it and no
// mark blocked out. Labels placed earlier win, so the important ones go first.
class LabelPlacement {
public:
    explicit LabelPlacement(PageBox bounds);

    // A mark that labels keep clear of.
    void block(const PageBox& box);
    // Nothing when no place within reach pixels of the point is free.
    std::optional<PlacedLabel> place(Pixel at, Pixel direction, const std::string& text,
                                     LabelStyle style, double reach);

private:
    bool free(const PageBox& box) const;

    PageBox bounds_;
    std::vector<PageBox> taken_;
};
