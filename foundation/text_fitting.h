// Cutting a text to a pixel width, with the measuring left to the caller (the GUI passes its font).
#pragma once
#include <functional>
#include <string>
#include <string_view>

// The width in pixels of one code unit drawn alone.
using MeasureCodeUnit = std::function<unsigned(wchar_t)>;

// Fits `text` into `width` pixels, measuring each code unit alone (no kerning). `suffix` (such as "...") is
// measured first and always ends the fitted text. When the suffix itself does not fit, `fitted` is the part of
// the suffix that does and `rest` the whole text. Otherwise `fitted` is the longest fitting start of the text plus
// the suffix, and `rest` (when given) what was cut off. True when something was cut. An empty text gives empty
// results and false.
bool fitTextToWidth(std::wstring_view text, const MeasureCodeUnit& measure, unsigned width, std::wstring& fitted,
                    std::wstring* rest = nullptr, std::wstring_view suffix = {});
