#pragma once

#include <cstdarg>

namespace bkf {

// The debug channel writes to standard output, and only after the switch is turned on (the game
// turns it on when it creates its application object). Brace markup such as "{push:red}" sets the
// colour state and never reaches the output.

// Answers the previous state of the switch.
bool SetDebugOutputEnabled(bool enabled);
bool IsDebugOutputEnabled();

// Formats, appends a line feed and writes; long messages are written whole.
__attribute__((format(printf, 1, 2))) void Printf(const char* format, ...);
void Vprintf(const char* format, va_list arguments);
// The same without the line feed.
__attribute__((format(printf, 1, 2))) void DebugPrintf(const char* format, ...);
void VDebugPrintf(const char* format, va_list arguments);

void WriteDebugText(const char* text);

// The colour that markup last selected: 0..15, or 16 for the default.
int GetDebugTextColor();

} // namespace bkf
