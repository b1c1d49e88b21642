// The interface's marked elements as the program logs them under QUORVANE_TEST_UI_RECTS ("UI rect "name": x y w h",
// " hidden" when not shown), for tests that click windows and buttons by name and look at them on the screen.
#pragma once
#include <optional>
#include <string>

#include "tests/support/xwd_image.h"

namespace qvtest {

struct UiRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool hidden = false;
    int centreX() const { return x + w / 2; }
    int centreY() const { return y + h / 2; }
};

// The newest rectangle the log gives for the name; none when it was never marked.
std::optional<UiRect> loggedUiRect(const std::string& log, const std::string& name);
// The newest rectangle for the name when that mark says it is shown.
std::optional<UiRect> shownUiRect(const std::string& log, const std::string& name);

// Pixels that differ between two screens along the rectangle's edge (a band `band` pixels wide inside it): a window
// drawn or gone at its mark.
int changedAlongEdge(const XwdImage& a, const XwdImage& b, const UiRect& r, int band = 4);

// Pixels near the colour in the strip under a window's title (3 rows from 25 down, 10 in from each side), where the
// interface's windows draw their marker colour.
int stripPixels(const XwdImage& image, const UiRect& frame, Rgb c);

}
