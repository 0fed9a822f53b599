#include "LabelPlacement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A character's advance in ems, regular and bold, by the width class of
// DejaVu Sans it falls in, each rounded up to the class's widest.
double advance(unsigned char c, bool bold) {
    auto pick = [bold](double regular, double heavy) { return bold ? heavy : regular; };
    if (c >= 0x80) {
        return pick(1.0, 1.07);  // one character of any width, counted at its lead byte
    }
    switch (c) {
        case ' ':
        case '.':
        case ',':
        case ':':
        case ';':
        case '\'':
        case '!':
        case '|':
        case 'i':
        case 'j':
        case 'l':
        case 'I':
            return pick(0.33, 0.39);
        case 'f':
        case 'r':
        case 't':
        case '-':
        case '(':
        case ')':
        case '[':
        case ']':
        case '/':
            return pick(0.42, 0.50);
        case 'm':
        case 'w':
        case 'M':
        case 'W':
        case '%':
        case '@':
            return pick(1.0, 1.07);
        default:
            return c >= 'A' && c <= 'Z' ? pick(0.80, 0.86) : pick(0.66, 0.73);
    }
}

// Above the baseline the tallest letters and digits reach; below it, the
// descenders.
constexpr double ascent = 0.80;
constexpr double descent = 0.24;

// Room kept between two labels, and between a label and the panel's edge.
constexpr double clearance = 2.0;

}  // namespace

double textWidth(const std::string& text, LabelStyle style) {
    double ems = 0.0;
    for (char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c & 0xC0) != 0x80) {  // a continuation byte adds nothing
            ems += advance(c, style.bold);
        }
    }
    return ems * style.size;
}

PageBox textBox(double x, double y, const std::string& text, LabelStyle style) {
    return {x, y - ascent * style.size, x + textWidth(text, style), y + descent * style.size};
}

LabelPlacement::LabelPlacement(PageBox bounds)
    : bounds_{bounds.left + clearance, bounds.top + clearance, bounds.right - clearance,
              bounds.bottom - clearance} {}

void LabelPlacement::block(const PageBox& box) {
    taken_.push_back(box);
}

bool LabelPlacement::free(const PageBox& box) const {
    if (!box.inside(bounds_)) {
        return false;
    }
    return std::none_of(taken_.begin(), taken_.end(),
                        [&box](const PageBox& other) { return box.overlaps(other, clearance); });
}

std::optional<PlacedLabel> LabelPlacement::place(Pixel at, Pixel direction, const std::string& text,
                                                 LabelStyle style, double reach) {
    const double width = textWidth(text, style);
    const double height = (ascent + descent) * style.size;
    const double preferred = std::hypot(direction.x, direction.y) > 0.0
                                 ? std::atan2(direction.y, direction.x)
                                 : -std::numbers::pi / 2.0;
    // Sixteen directions, the one asked for first, then the others by how
    // far they turn from it (the nearer side first).
    constexpr int directions = 16;
    double turns[directions];
    for (int i = 0; i < directions; ++i) {
        int step = (i + 1) / 2;
        turns[i] = (i % 2 == 1 ? 1 : -1) * step * (2.0 * std::numbers::pi / directions);
    }
    // Outward in steps that grow with the distance: near places are tried finely.
    for (double distance = 9.0; distance <= reach; distance += std::max(6.0, distance * 0.35)) {
        for (double turn : turns) {
            double angle = preferred + turn;
            double ux = std::cos(angle), uy = std::sin(angle);
            // The box's centre so far out that its nearest edge is that far away.
            double out = distance + std::fabs(ux) * width / 2.0 + std::fabs(uy) * height / 2.0;
            double cx = at.x + ux * out, cy = at.y + uy * out;
            PageBox box{cx - width / 2.0, cy - height / 2.0, cx + width / 2.0, cy + height / 2.0};
            if (!free(box)) {
                continue;
            }
            taken_.push_back(box);
            Pixel to{std::clamp(at.x, box.left, box.right), std::clamp(at.y, box.top, box.bottom)};
            double gapX = to.x - at.x, gapY = to.y - at.y;
            double gap = std::hypot(gapX, gapY);
            return PlacedLabel{box.left,
                               box.top + ascent * style.size,
                               box,
                               gap > 26.0,
                               {at.x + gapX / gap * 7.0, at.y + gapY / gap * 7.0},
                               to};
        }
    }
    return std::nullopt;
}
