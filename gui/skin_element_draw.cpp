// How each kind of skin element covers a rectangle: nine pieces, strips, images, windows, variants, gradients.
#include <algorithm>
#include <cstdlib>

#include "gui/skin_elements.h"
#include "gui/skin_painter.h"

using irr::core::recti;
using irr::video::SColor;

namespace Skin {

ISkinPainter* currentSkinPainter(); // skin_elements.cpp: the painter the table keeps

namespace {

void piece(const Skinnable& element, const recti& destination, const recti& source, SColor tint, const recti* clip)
{
    if (ISkinPainter* painter = currentSkinPainter())
        painter->drawImagePart(element.texture, destination, source, clip, tint);
}

// A tile narrower than this is stretched over its run instead. A one-pixel tile looks the same stretched, but
// tiled it costs a draw call per pixel (per pixel of the whole area for a tiled centre), which made every frame many
// times slower; from this width on a run takes at most a quarter as many calls as it has pixels, and the tiles of
// real skins are far wider.
constexpr int smallestTile = 4;

// Pieces of `step` pixels from `from` while below `to`, the last one cut to what is left. Each call gets the offset
// and the length of its piece. A step of 0 or less (a frame whose borders eat its source, a strip with caps as wide
// as itself: data values) would loop for ever, and one below smallestTile costs a call per pixel or two: the whole
// run then goes as one stretched piece (`whole`: the caller takes the full tile as its source).
template <class Piece>
void tile(int from, int to, int step, Piece&& onePiece)
{
    if (step < smallestTile) {
        if (from < to)
            onePiece(from, to - from, true);
        return;
    }
    for (int at = from; at < to; at += step)
        onePiece(at, std::min(step, to - at), false);
}

} // namespace

void Skinnable::draw(recti, SColor, const recti*, int) const { }

void SkinnedArea::draw(const recti rect, const SColor colour, const recti* clip, int) const
{
    if (!texture)
        return;
    const int X1 = rect.UpperLeftCorner.X, Y1 = rect.UpperLeftCorner.Y;
    const int X2 = rect.LowerRightCorner.X, Y2 = rect.LowerRightCorner.Y;
    const int W = X2 - X1, H = Y2 - Y1;
    const int sx1 = source.UpperLeftCorner.X, sy1 = source.UpperLeftCorner.Y;
    const int sx2 = source.LowerRightCorner.X, sy2 = source.LowerRightCorner.Y;
    const int b = int(border);
    const int t = (sx2 - sx1) - 2 * b, u = (sy2 - sy1) - 2 * b;
    auto draw = [&](int dx1, int dy1, int dx2, int dy2, int qx1, int qy1, int qx2, int qy2) {
        piece(*this, recti(dx1, dy1, dx2, dy2), recti(qx1, qy1, qx2, qy2), colour, clip);
    };
    // Corners.
    draw(X1, Y1, X1 + b, Y1 + b, sx1, sy1, sx1 + b, sy1 + b);
    draw(X2 - b, Y1, X2, Y1 + b, sx2 - b, sy1, sx2, sy1 + b);
    draw(X2 - b, Y2 - b, X2, Y2, sx2 - b, sy2 - b, sx2, sy2);
    draw(X1, Y2 - b, X1 + b, Y2, sx1, sy2 - b, sx1 + b, sy2);
    // Top and bottom edges.
    if (stretchX) {
        draw(X1 + b, Y1, X2 - b, Y1 + b, sx1 + b, sy1, sx2 - b, sy1 + b);
        draw(X1 + b, Y2 - b, X2 - b, Y2, sx1 + b, sy2 - b, sx2 - b, sy2);
    } else {
        tile(b, W - b, t, [&](int x, int p, bool whole) {
            const int cut = whole ? t : p;
            draw(X1 + x, Y1, X1 + x + p, Y1 + b, sx1 + b, sy1, sx1 + b + cut, sy1 + b);
            draw(X1 + x, Y2 - b, X1 + x + p, Y2, sx1 + b, sy2 - b, sx1 + b + cut, sy2);
        });
    }
    // Left and right edges.
    if (stretchY) {
        draw(X1, Y1 + b, X1 + b, Y2 - b, sx1, sy1 + b, sx1 + b, sy2 - b);
        draw(X2 - b, Y1 + b, X2, Y2 - b, sx2 - b, sy1 + b, sx2, sy2 - b);
    } else {
        tile(b, H - b, u, [&](int y, int q, bool whole) {
            const int cut = whole ? u : q;
            draw(X1, Y1 + y, X1 + b, Y1 + y + q, sx1, sy1 + b, sx1 + b, sy1 + b + cut);
            draw(X2 - b, Y1 + y, X2, Y1 + y + q, sx2 - b, sy1 + b, sx2, sy1 + b + cut);
        });
    }
    if (!fillCentre)
        return;
    const int cx1 = sx1 + b, cy1 = sy1 + b;
    if (stretchX && stretchY) {
        draw(X1 + b, Y1 + b, X2 - b, Y2 - b, cx1, cy1, sx2 - b, sy2 - b);
    } else if (stretchY) {
        tile(b, W - b, t, [&](int x, int p, bool whole) {
            draw(X1 + x, Y1 + b, X1 + x + p, Y2 - b, cx1, cy1, cx1 + (whole ? t : p), sy2 - b);
        });
    } else if (stretchX) {
        tile(b, H - b, u, [&](int y, int q, bool whole) {
            draw(X1 + b, Y1 + y, X2 - b, Y1 + y + q, cx1, cy1, sx2 - b, cy1 + (whole ? u : q));
        });
    } else {
        tile(b, H - b, u, [&](int y, int q, bool wholeY) {
            tile(b, W - b, t, [&](int x, int p, bool wholeX) {
                draw(X1 + x, Y1 + y, X1 + x + p, Y1 + y + q, cx1, cy1, cx1 + (wholeX ? t : p),
                     cy1 + (wholeY ? u : q));
            });
        });
    }
}

void SkinnedHoriz::draw(const recti rect, const SColor colour, const recti* clip, int) const
{
    if (!texture)
        return;
    const int X1 = rect.UpperLeftCorner.X, Y1 = rect.UpperLeftCorner.Y;
    const int X2 = rect.LowerRightCorner.X, Y2 = rect.LowerRightCorner.Y;
    const int c = startCap.getWidth();
    const int sh = startCap.getHeight();
    piece(*this, recti(X1, Y1, X1 + c, Y1 + sh), startCap, colour, clip);
    piece(*this, recti(X2 - c, Y1, X2, Y1 + sh), endCap, colour, clip);
    if (stretch) {
        piece(*this, recti(X1 + c, Y1, X2 - c, Y2), middle, colour, clip);
        return;
    }
    const int m = middle.getWidth();
    tile(c, (X2 - X1) - c, m, [&](int x, int p, bool whole) {
        recti cut = middle;
        cut.LowerRightCorner.X = middle.UpperLeftCorner.X + (whole ? m : p);
        piece(*this, recti(X1 + x, Y1, X1 + x + p, Y2), cut, colour, clip);
    });
}

void SkinnedVert::draw(const recti rect, const SColor colour, const recti* clip, int) const
{
    if (!texture)
        return;
    const int X1 = rect.UpperLeftCorner.X, Y1 = rect.UpperLeftCorner.Y;
    const int X2 = rect.LowerRightCorner.X, Y2 = rect.LowerRightCorner.Y;
    const int c = startCap.getHeight();
    const int sw = startCap.getWidth();
    piece(*this, recti(X1, Y1, X1 + sw, Y1 + c), startCap, colour, clip);
    piece(*this, recti(X1, Y2 - c, X1 + sw, Y2), endCap, colour, clip);
    if (stretch) {
        piece(*this, recti(X1, Y1 + c, X2, Y2 - c), middle, colour, clip);
        return;
    }
    const int m = middle.getHeight();
    tile(c, (Y2 - Y1) - c, m, [&](int y, int q, bool whole) {
        recti cut = middle;
        cut.LowerRightCorner.Y = middle.UpperLeftCorner.Y + (whole ? m : q);
        piece(*this, recti(X1, Y1 + y, X2, Y1 + y + q), cut, colour, clip);
    });
}

void SkinnedImage::draw(const recti rect, const SColor colour, const recti* clip, int) const
{
    if (texture)
        piece(*this, rect, source, colour, clip);
}

void SkinnedWindow::draw(const recti rect, const SColor colour, const recti* clip, int) const
{
    const int X1 = rect.UpperLeftCorner.X, Y1 = rect.UpperLeftCorner.Y;
    const int X2 = rect.LowerRightCorner.X, Y2 = rect.LowerRightCorner.Y;
    const int i = backgroundInset;
    if (background)
        background->draw(recti(X1 + i, Y1 + bodyTop + i, X2 - i, Y2 - i), colour, clip, 0);
    if (body)
        body->draw(recti(X1, Y1 + bodyTop, X2, Y2), colour, clip, 0);
    if (title)
        title->draw(recti(X1, Y1, X2, Y1 + titleHeight), colour, clip, 0);
}

void SkinnedVector::draw(const recti rect, const SColor colour, const recti* clip, const int index) const
{
    if (index >= 0 && std::size_t(index) < items.size())
        items[std::size_t(index)]->draw(rect, colour, clip, 0);
}

namespace {

// The offset as a whole number of pixels; the skin file bounds the values, but the rectangle comes from the caller
// and a fraction of a huge one must not overflow the conversion.
int toPixels(float offset)
{
    constexpr float limit = float(1 << 30);
    return int(std::clamp(offset, -limit, limit));
}

// The offset of one coordinate by the placement rule; `D` is the destination's width or height.
int placed(int placement, float v, int D, bool farEdge)
{
    switch (placement) {
    case 0:
        return toPixels(v * float(D));
    case 1:
        return farEdge ? toPixels(float(D) - v) : toPixels(v);
    case 2:
        return v >= 0 ? toPixels(v) : toPixels(std::abs(v) * float(D));
    case 3:
        return v >= 0 ? toPixels(v) : toPixels(float(D) + v);
    case 4:
        if (std::abs(v) < 1)
            return toPixels(v * float(D));
        return v >= 0 ? toPixels(v) : toPixels(float(D) + v);
    default:
        return 0;
    }
}

} // namespace

void SkinnedGradient::draw(const recti rect, const SColor colour, const recti* clip, const int index) const
{
    if (base)
        base->draw(rect, colour, clip, index);
    const int X1 = rect.UpperLeftCorner.X, Y1 = rect.UpperLeftCorner.Y;
    const int W = rect.getWidth(), H = rect.getHeight();
    const recti shaded(X1 + placed(placement, x1, W, false), Y1 + placed(placement, y1, H, false),
                       X1 + placed(placement, x2, W, true), Y1 + placed(placement, y2, H, true));
    if (ISkinPainter* painter = currentSkinPainter())
        painter->fillGradient(colours, shaded, clip);
}

} // namespace Skin
