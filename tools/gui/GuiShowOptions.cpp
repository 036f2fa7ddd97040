/*
 * Parses guishow's command line in one pass from left to right, writing into the caller's options
 * as it goes. A failure therefore leaves the values set before it, and a repeated option keeps its
 * last value.
 */
#include "tools/gui/GuiShowOptions.h"

#include <cstdlib>
#include <cstring>

namespace tools::gui {

const char* GuiShowUsage() {
    return "usage: guishow --layout FILE [--sandbox DIR] [--input SCRIPT] [--frames N] [--virtual-time]\n"
           "               [--frame-output DIR]\n"
           "  --layout FILE        a GUI layout file of the sandbox's bundle (Vesk3.app)\n"
           "  --sandbox DIR        the sandbox root (default ./sandbox)\n"
           "  --input SCRIPT       touches (touch-began, touch-moved, touch-ended) and typing (type) by frame\n"
           "  --frames N           frames to run (default 1)\n"
           "  --virtual-time       the engine clock moves 1/60 s a frame\n"
           "  --frame-output DIR   every frame written as DIR/frame-NNNNN.png\n";
}

bool ParseGuiShowOptions(int argc, char** argv, GuiShowOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--virtual-time") {
            options.virtualTime = true;
            continue;
        }
        // Names are checked before values, so a mistyped last option is reported as unknown and
        // not as lacking a value.
        if (option != "--layout" && option != "--sandbox" && option != "--input" && option != "--frames" &&
            option != "--frame-output") {
            error = "unknown option " + option;
            return false;
        }
        // An empty argument counts as missing. Any other is taken as the value, even one that
        // looks like an option.
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
            error = option + " needs a value";
            return false;
        }
        const char* value = argv[++i];
        if (option == "--layout") {
            options.layout = value;
        } else if (option == "--sandbox") {
            options.sandbox = value;
        } else if (option == "--input") {
            options.input = value;
        } else if (option == "--frame-output") {
            options.frameOutput = value;
        } else {
            // Only --frames is left here, as the check above let no other name through.
            char* end = nullptr;
            const unsigned long long frames = std::strtoull(value, &end, 10);
            // The range is 1 to 1000000. A trailing letter as in "12x" stops the parse early, and
            // a number too large comes back as the type's maximum, which the upper bound refuses.
            if (*end != '\0' || value[0] == '-' || frames == 0 || frames > 1000000) {
                error = std::string("bad value for --frames: \"") + value + "\"";
                return false;
            }
            options.frames = frames;
        }
    }
    if (options.layout.empty()) {
        error = "no --layout given";
        return false;
    }
    return true;
}

} // namespace tools::gui
