/*
 * Prints formatted debug text to stdout while output is enabled, taking inline markup such as
 * {push:red} out on the way. The printf-style functions format a message, add a line feed where
 * wanted, and pass it to WriteDebugText, which splits it into plain text and markup. Plain text is
 * gathered in a small buffer and written in pieces, while colour commands update one shared colour
 * state under the global output lock. Output starts disabled, so nothing appears until
 * SetDebugOutputEnabled(true).
 */
#include "bkf/DebugOutput.h"

#include "bkf/Format.h"
#include "bkf/Globals.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>

namespace bkf {

namespace {

// One past the last index of kColorNames, so it cannot be mistaken for a named colour.
constexpr int kDefaultColor = 16;
constexpr int kMaxPushedColors = 8;
constexpr std::size_t kGatherSize = 256;
constexpr std::size_t kMaxCommandLength = 32;
constexpr std::size_t kPrintfBufferSize = 1024;

const char* const kColorNames[] = {"lblack", "lblue", "lgreen", "lcyan", "lred", "lmagenta", "lyellow", "lwhite",
                                   "black",  "blue",  "green",  "cyan",  "red",  "magenta",  "yellow",  "white"};

std::atomic<bool> g_enabled{false};

// Guarded by the global object's output lock. The platform's output has no colours, so the state
// is kept but changes nothing in the output.
struct ColorState {
    int current = kDefaultColor;
    int stack[kMaxPushedColors] = {};
    int depth = 0;
} g_colors;

// The first colour whose name agrees with the text over the shorter of the two lengths; -1 for none.
int MatchColor(const char* name) {
    const std::size_t nameLength = std::strlen(name);
    // The table order decides between abbreviations: "l" gives 0, "b" gives 8 and "blu" gives 9.
    // An empty name agrees with the first entry and gives 0.
    for (int i = 0; i < 16; ++i) {
        const std::size_t length = std::min(nameLength, std::strlen(kColorNames[i]));
        if (std::strncmp(name, kColorNames[i], length) == 0) {
            return i;
        }
    }
    return -1;
}

// From the default, push:red makes the colour 12, set:blue turns that stack entry into 9, and pop
// returns to 16. An unknown name counts as 0 in a push or on a non-empty stack, but a set on an
// empty stack turns it into the default. A push beyond eight entries and a pop on an empty stack
// are ignored.
void ApplyColorCommand(const char* command) {
    ScopedLock<SpinLock> hold(GetGlobals()->outputLock);
    ColorState& colors = g_colors;
    if (std::strncmp(command, "push:", 5) == 0) {
        if (colors.depth < kMaxPushedColors) {
            const int color = MatchColor(command + 5);
            if (colors.current == kDefaultColor) {
                colors.current = 0;
            }
            colors.stack[colors.depth++] = color < 0 ? 0 : color;
            colors.current = colors.stack[colors.depth - 1];
        }
    } else if (std::strncmp(command, "set:", 4) == 0) {
        const int color = MatchColor(command + 4);
        if (colors.depth > 0) {
            colors.stack[colors.depth - 1] = color < 0 ? 0 : color;
            colors.current = colors.stack[colors.depth - 1];
        } else {
            colors.current = color < 0 ? kDefaultColor : color;
        }
    } else if (std::strncmp(command, "pop", 3) == 0) {
        if (colors.depth > 0) {
            --colors.depth;
            colors.current = colors.depth > 0 ? colors.stack[colors.depth - 1] : kDefaultColor;
        }
    }
    // "clear" and the background commands change nothing.
}

// Only the beginning is compared, so arguments may follow, and a longer word that starts with
// "pop" counts too.
bool IsCommand(const char* command) {
    static const char* const kCommands[] = {"push:", "set:", "pop", "clear", "bgpush:", "bgset:", "bgpop", "bgclear"};
    for (const char* known : kCommands) {
        if (std::strncmp(command, known, std::strlen(known)) == 0) {
            return true;
        }
    }
    return false;
}

void Flush(char* gathered, std::size_t& count) {
    if (count > 0) {
        std::fwrite(gathered, 1, count, stdout);
        count = 0;
    }
}

// Formats into a stack buffer, or into one of the needed length when the message is longer.
void FormatAndWrite(const char* format, va_list arguments, bool lineFeed) {
    if (!g_enabled.load(std::memory_order_acquire)) {
        return;
    }
    const std::size_t reserve = lineFeed ? 1 : 0;
    char buffer[kPrintfBufferSize];
    va_list copy;
    // The first formatting uses up arguments, so a second pass needs its own copy.
    va_copy(copy, arguments);
    const int length = Vsnprintf(buffer, sizeof buffer - reserve, format, arguments);
    char* text = buffer;
    std::unique_ptr<char[]> large;
    // With a line feed the stack buffer holds at most 1022 characters, since the feed and the
    // terminator need two bytes; a message of 1023 goes to the heap.
    if (length >= 0 && static_cast<std::size_t>(length) + reserve + 1 > sizeof buffer) {
        large = std::make_unique<char[]>(static_cast<std::size_t>(length) + reserve + 1);
        Vsnprintf(large.get(), static_cast<std::size_t>(length) + 1, format, copy);
        text = large.get();
    }
    va_end(copy);
    if (lineFeed) {
        const std::size_t end = std::strlen(text);
        text[end] = '\n';
        text[end + 1] = '\0';
    }
    WriteDebugText(text);
}

} // namespace

// Returns the earlier setting, so a caller can restore it afterwards.
bool SetDebugOutputEnabled(bool enabled) {
    return g_enabled.exchange(enabled, std::memory_order_acq_rel);
}

bool IsDebugOutputEnabled() {
    return g_enabled.load(std::memory_order_acquire);
}

// Braces are markup wherever they come from, including values a caller printed into the message; a
// '{' itself is never written.
void WriteDebugText(const char* text) {
    if (text == nullptr || !g_enabled.load(std::memory_order_acquire)) {
        return;
    }
    char gathered[kGatherSize];
    std::size_t count = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c != '{') {
            gathered[count++] = *c;
            if (count == kGatherSize - 1) {
                Flush(gathered, count);
            }
            continue;
        }
        const char* close = std::strchr(c + 1, '}');
        if (close == nullptr) {
            break; // an unclosed markup and what follows it never reach the output
        }
        char command[kMaxCommandLength + 1];
        // Cutting a long markup to 32 characters does not affect its recognition, as the longest
        // command word has 7.
        const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(close - c - 1), kMaxCommandLength);
        std::memcpy(command, c + 1, length);
        command[length] = '\0';
        // The text before a markup keeps the colour it was written in. A markup that names no
        // command is dropped; the text around it is kept.
        Flush(gathered, count);
        if (IsCommand(command)) {
            ApplyColorCommand(command);
        }
        // Continue at the closing brace; the loop's increment steps over it.
        c = close;
    }
    Flush(gathered, count);
    std::fflush(stdout);
}

void Printf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    Vprintf(format, arguments);
    va_end(arguments);
}

void Vprintf(const char* format, va_list arguments) {
    FormatAndWrite(format, arguments, true);
}

void DebugPrintf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    VDebugPrintf(format, arguments);
    va_end(arguments);
}

void VDebugPrintf(const char* format, va_list arguments) {
    FormatAndWrite(format, arguments, false);
}

int GetDebugTextColor() {
    ScopedLock<SpinLock> hold(GetGlobals()->outputLock);
    return g_colors.current;
}

} // namespace bkf
