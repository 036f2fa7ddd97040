#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::app {

// Draws the modal alert that is up over a frame as the device shows it: the frame dimmed, and centred on it a
// light panel with the title (bold), the message (wrapped) and the buttons below a rule (side by side when there
// are two or fewer, else one under the other), in DejaVu Sans, the game's typeface, rendered with FreeType. The
// alert on top is the newest one shown; UIAlertView tells the painter which that is. Paint runs on the thread that
// writes the frames, SetShown on the main thread.
class AlertPanelPainter {
public:
    struct Contents {
        std::string title;
        std::string message;
        std::vector<std::string> buttons;
    };

    // The alert on top, or none.
    static void SetShown(std::optional<Contents> contents);
    static std::optional<Contents> Shown();

    // Paints the alert on top, if there is one, over the upright image (RGBA, bottom row first) whose pixels are
    // scale times its points. True when it painted one.
    static bool PaintShown(int width, int height, float scale, std::vector<uint8_t>& bottomUpRgba);
    static void Paint(const Contents& alert, int width, int height, float scale, std::vector<uint8_t>& bottomUpRgba);
};

} // namespace platform::app
