// The window region as a Qt window mask, built row by row with the outline
// the Windows round-rectangle region has, so the corners look the same.

#include "platform/qt/WindowRegion.h"

#include <QRegion>
#include <QWidget>

#include <algorithm>

namespace kw {

namespace {

// How many pixels of row `row` (counted from the nearer top or bottom edge)
// a corner ellipse of the given size cuts away. A pixel stays when its centre
// lies inside the ellipse, which is the outline the system's round-rectangle
// region has; exact in integers.
int CornerInset(int row, int ellipseWidth, int ellipseHeight)
{
    const long long w = ellipseWidth;
    const long long h = ellipseHeight;
    const long long dy = 2LL * row + 1 - h;
    for (int x = 0; 2 * x < ellipseWidth; ++x) {
        const long long dx = 2LL * x + 1 - w;
        if (dx * dx * h * h + dy * dy * w * w <= w * w * h * h)
            return x;
    }
    return ellipseWidth / 2;
}

QRegion RoundRectRegion(int width, int height, int ellipseWidth, int ellipseHeight)
{
    ellipseWidth = std::min(ellipseWidth, width);
    ellipseHeight = std::min(ellipseHeight, height);
    const int cornerRows = ellipseHeight / 2;
    QRegion region(0, cornerRows, width, height - 2 * cornerRows);
    for (int row = 0; row < cornerRows; ++row) {
        const int inset = CornerInset(row, ellipseWidth, ellipseHeight);
        region += QRect(inset, row, width - 2 * inset, 1);
        region += QRect(inset, height - 1 - row, width - 2 * inset, 1);
    }
    return region;
}

} // namespace

void SetRoundRectWindowRegion(QWidget& window, int width, int height, int ellipseWidth, int ellipseHeight)
{
    window.setMask(RoundRectRegion(width, height, ellipseWidth, ellipseHeight));
}

} // namespace kw
