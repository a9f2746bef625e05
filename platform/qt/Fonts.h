#pragma once
// The two fonts the windows are designed in: the system's own on Windows;
// on POSIX the metric-compatible versions in Debian's fonts-wine, or else the
// system's sans font.

#include <QFont>

namespace kw {

inline constexpr const char* MsSansSerif = "MS Sans Serif";
inline constexpr const char* Tahoma = "Tahoma";

// Registers the fonts with Qt where the system lacks them, and what stands
// in for them where a system has no usable form; once, before any window is
// made.
void LoadSystemFonts();

// Which forms of a font the windows take: on Windows only outlines, as Qt
// sizes the system's bitmap "MS Sans Serif" one step too large.
extern const QFont::StyleStrategy SystemFontStrategy;

// A font of `points` points at 96 pixels per inch (8 points: 11 pixels high).
QFont VclFont(const char* family, int points = 8);

} // namespace kw
