#pragma once
// A window's region: the part of it that is drawn and takes mouse input.
// On Windows the system's own (CreateRoundRectRgn, SetWindowRgn), elsewhere
// a window mask of the same shape.

class QWidget;

namespace kw {

// Cuts the window to a rounded rectangle from (0, 0) to (width, height),
// its corners quarter-ellipses of the given size, all in layout pixels (96
// per inch). The result is not looked at: a window that cannot take the
// shape stays rectangular and works as before.
void SetRoundRectWindowRegion(QWidget& window, int width, int height, int ellipseWidth, int ellipseHeight);

} // namespace kw
