/*
 * Finds named rectangles in a program's log text and counts pixels of screenshots inside such
 * rectangles. shownUiRect builds on loggedUiRect and drops a hidden mark. The two counting
 * functions stop at the image's right and bottom edges and return plain counts, leaving the
 * threshold to the caller.
 */
#include "tests/support/ui_marks.h"

#include <cstdlib>
#include <sstream>

namespace qvtest {

std::optional<UiRect> loggedUiRect(const std::string& log, const std::string& name)
{
    const std::string head = "UI rect \"" + name + "\": ";
    const size_t at = log.rfind(head);
    if (at == std::string::npos)
        return std::nullopt;
    const size_t from = at + head.size();
    // With no newline after the mark, find gives npos and the length stays huge, so substr takes
    // all the remaining text.
    const std::string line = log.substr(from, log.find('\n', from) - from);
    std::istringstream in(line);
    UiRect rect;
    if (!(in >> rect.x >> rect.y >> rect.w >> rect.h))
        return std::nullopt;
    std::string rest;
    rect.hidden = (in >> rest) && rest == "hidden";
    return rect;
}

std::optional<UiRect> shownUiRect(const std::string& log, const std::string& name)
{
    std::optional<UiRect> rect = loggedUiRect(log, name);
    return rect && !rect->hidden ? rect : std::nullopt;
}

int changedAlongEdge(const XwdImage& a, const XwdImage& b, const UiRect& r, int band)
{
    int count = 0;
    for (int y = r.y; y < r.y + r.h && y < a.height() && y < b.height(); ++y)
        for (int x = r.x; x < r.x + r.w && x < a.width() && x < b.width(); ++x) {
            // For x 10, w 100 and band 4 the side bands are columns 10 to 13 and 106 to 109.
            // Corners belong to two bands but count once.
            const bool edge = x < r.x + band || x >= r.x + r.w - band || y < r.y + band || y >= r.y + r.h - band;
            if (!edge)
                continue;
            const Rgb p = a.at(x, y), q = b.at(x, y);
            count += p.r != q.r || p.g != q.g || p.b != q.b;
        }
    return count;
}

int stripPixels(const XwdImage& image, const UiRect& frame, Rgb c)
{
    int n = 0;
    for (int y = frame.y + 25; y < frame.y + 28 && y < image.height(); ++y)
        for (int x = frame.x + 10; x < frame.x + frame.w - 10 && x < image.width(); ++x) {
            const Rgb p = image.at(x, y);
            // Strictly below 24, so each channel may be off by up to 23.
            n += std::abs(p.r - c.r) < 24 && std::abs(p.g - c.g) < 24 && std::abs(p.b - c.b) < 24;
        }
    return n;
}

}
