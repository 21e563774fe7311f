// SPDX-License-Identifier: MIT
// The C run-time support the main flows use: formatted output, line input,
// string-to-double conversion, single-key input and exit.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// Formatted output to standard output with C printf semantics; each line feed
// goes out as carriage return and line feed, nothing is held back.
void rt_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The most a line input takes, as the console's buffered input.
inline constexpr std::size_t kLineMax = 133;

// Reads one line from standard input into buf (at most size - 1 and at most
// kLineMax characters, then a terminating zero); the line end is not stored.
// Typed keys are echoed and editable: Backspace (or DEL) takes back the last
// character, a TAB back to the column where it began; Esc cancels the line so
// far, echoing a backslash and starting again, empty, on a new line.
// Redirected input is not echoed, not edited, and ends at LF or CR LF. Characters past the limit are dropped up to
// the line end. Returns false at end of input with nothing read (buf empty).
bool rt_read_line(char* buf, std::size_t size);

// The standard string-to-double conversion: leading white space skipped, then
// the longest prefix that reads as a decimal number with optional sign,
// fraction and exponent, correctly rounded; no such prefix gives 0.0. An
// overflow gives an infinity of the sign.
double rt_strtod(const char* text);

// Unechoed single-key input, with handle 0 switched to raw for the read and
// back afterwards. At end of input, 1Ah (Ctrl-Z).
uint8_t rt_getch();

// Exit with a status after the output is flushed.
[[noreturn]] void rt_exit(int status);

}  // namespace platform
