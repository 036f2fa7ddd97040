#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace platform::app {

// One window of the desktop (SDL2, software renderer) that shows pictures: what a screen of the device
// presents. Main thread only, after SDL's video is up (DesktopScreens).
class DesktopWindow {
public:
    // Null, with SDL's reason in error, when no window can be opened (no display).
    static std::unique_ptr<DesktopWindow> open(const std::string& title, int width, int height, std::string& error);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    uint32_t id() const;
    void resize(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Shows the picture (RGBA, top row first), scaled to the window.
    void show(const std::vector<uint8_t>& rgba, int width, int height);

private:
    DesktopWindow() = default;

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
};

} // namespace platform::app
