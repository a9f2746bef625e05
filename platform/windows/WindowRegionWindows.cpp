// The window region on Windows: the system's round-rectangle region, set on
// the window's own handle.

#include "platform/qt/WindowRegion.h"

#include <QWidget>

#include <cmath>

#include <windows.h>

namespace kw {

void SetRoundRectWindowRegion(QWidget& window, int width, int height, int ellipseWidth, int ellipseHeight)
{
    // The layout is in 96-dpi pixels, scaled with the screen; a region is in
    // the window's device pixels.
    const qreal scale = window.devicePixelRatioF();
    const auto device = [scale](int pixels) { return static_cast<int>(std::lround(pixels * scale)); };
    const HRGN region = ::CreateRoundRectRgn(0, 0, device(width), device(height), device(ellipseWidth),
                                             device(ellipseHeight));
    // The system owns the region from here on; a null one leaves the window
    // rectangular.
    ::SetWindowRgn(reinterpret_cast<HWND>(window.winId()), region, TRUE);
}

} // namespace kw
