// Pictures of part of a test's screen, saved as PNG files for a person to look at beside the test's output (no
// image library: the pixels go in uncompressed).
#pragma once
#include <filesystem>

#include "tests/support/ui_marks.h"
#include "tests/support/xwd_image.h"

namespace qvtest {

// Writes the area of the screenshot to the file as an 8-bit RGB PNG (pixels outside the image are black), creating
// the file's folders first.
void writeScreenPng(const XwdImage& screen, const UiRect& area, const std::filesystem::path& file);

}
