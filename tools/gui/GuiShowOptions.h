#pragma once

#include <cstdint>
#include <string>

namespace tools::gui {

// guishow's command line.
struct GuiShowOptions {
    std::string sandbox = "sandbox"; // holds Vesk3.app, the bundle the layout is read from
    std::string layout;              // a file of the bundle
    std::string input;               // an input script; none plays no input
    uint64_t frames = 1;
    bool virtualTime = false; // the engine clock moves 1/60 s a frame
    std::string frameOutput;  // every frame as DIR/frame-NNNNN.png
};

// False with a message for an unknown option, a missing or bad value, or no layout.
bool ParseGuiShowOptions(int argc, char** argv, GuiShowOptions& options, std::string& error);

const char* GuiShowUsage();

} // namespace tools::gui
