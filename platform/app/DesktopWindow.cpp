/*
 * Wraps one SDL window, its software renderer and one streaming texture, and puts RGBA pictures on
 * the screen through them. The object is handed out only when both window and renderer exist, so
 * the other methods use them without checking. A picture is uploaded to the texture, which is
 * created for the first picture and replaced when the picture's size changes, and the renderer
 * then stretches it over the window.
 */
#include "platform/app/DesktopWindow.h"

#include <SDL.h>

namespace platform::app {

std::unique_ptr<DesktopWindow> DesktopWindow::open(const std::string& title, int width, int height,
                                                   std::string& error) {
    // Owned from here on: a failed step below returns null, and the destructor frees what was
    // already created.
    std::unique_ptr<DesktopWindow> window(new DesktopWindow());
    window->m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_SHOWN);
    if (window->m_window == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    // The software renderer: the game's OpenGL ES contexts stay the only GL of the process.
    window->m_renderer = SDL_CreateRenderer(window->m_window, -1, SDL_RENDERER_SOFTWARE);
    if (window->m_renderer == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    window->m_width = width;
    window->m_height = height;
    SDL_SetRenderDrawColor(window->m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(window->m_renderer);
    SDL_RenderPresent(window->m_renderer);
    return window;
}

// Frees in reverse order of creation, as the texture belongs to the renderer and the renderer to
// the window. A member is still null when open stopped halfway or no texture was made.
DesktopWindow::~DesktopWindow() {
    if (m_texture != nullptr) {
        SDL_DestroyTexture(m_texture);
    }
    if (m_renderer != nullptr) {
        SDL_DestroyRenderer(m_renderer);
    }
    if (m_window != nullptr) {
        SDL_DestroyWindow(m_window);
    }
}

uint32_t DesktopWindow::id() const {
    return SDL_GetWindowID(m_window);
}

// The texture has the picture's size, not the window's, so it stays valid across a resize.
void DesktopWindow::resize(int width, int height) {
    if (width != m_width || height != m_height) {
        SDL_SetWindowSize(m_window, width, height);
        m_width = width;
        m_height = height;
    }
}

void DesktopWindow::show(const std::vector<uint8_t>& rgba, int width, int height) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) {
        return;
    }
    if (m_texture == nullptr || width != m_textureWidth || height != m_textureHeight) {
        if (m_texture != nullptr) {
            SDL_DestroyTexture(m_texture);
        }
        // RGBA bytes in memory are ABGR8888 on a little-endian machine.
        m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        m_textureWidth = width;
        m_textureHeight = height;
        // The picture is dropped; as m_texture is null, the next call tries again.
        if (m_texture == nullptr) {
            return;
        }
        // The game's layer is opaque: the frame's alpha is not blended over the window's clear colour.
        SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_NONE);
    }
    // The last argument is the length of a row in bytes: rows follow each other without padding.
    SDL_UpdateTexture(m_texture, nullptr, rgba.data(), width * 4);
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_renderer);
}

} // namespace platform::app
