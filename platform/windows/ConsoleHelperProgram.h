#pragma once
// The bytes of kestrelwork-console.exe, the console helper that runs a build
// script and sends its compiler's messages to the program. The program
// writes it out before it starts it (ProcessStartWindows.cpp).

#include <string_view>

namespace kw {

std::string_view ConsoleHelperProgram();

} // namespace kw
