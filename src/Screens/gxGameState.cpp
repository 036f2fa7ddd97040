/*
 * Shared work for the states on the stack: finding the paint driver and size, resetting touch
 * controls, following the chain of earlier states and drawing queued highlights. Highlights queued
 * during a paint are drawn in one pass that switches the global sprite blend settings, clips each
 * frame, then puts the globals back and empties the queue.
 */
#include "Screens/gxGameState.h"

#include "Device/ScreenSize.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CSprite.h"
#include "HUD/CTouchZone.h"
#include "HUD/SpriteClipRect.h"

#include "vantor/CDevice.h"
#include "vantor/video/IRenderTarget.h"
#include "vantor/video/IVideoDriver.h"

vantor::video::IVideoDriver* gxGameState::GetPaintDriver(int32_t& width, int32_t& height) {
    vantor::CDevice* device = GetEngineDevice();
    vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    const vantor::video::IRenderTarget* target = driver != nullptr ? driver->getCurrentRenderTarget() : nullptr;
    // Both sizes are written on every path, so the caller can use them even when the returned
    // driver is null.
    width = target != nullptr ? target->getViewport().getWidth() : ScreenWidth;
    height = target != nullptr ? target->getViewport().getHeight() : ScreenHeight;
    return driver;
}

void gxGameState::ResetTouchListeners() {
    // A control's reset only forgets its own touch state: it never adds to or takes from the list.
    for (const CTouchListenerList::SEntry& entry : m_touchListeners.GetEntries())
        entry.control->Reset();
}

gxGameState* gxGameState::GetPreviousState(int depth) const {
    gxGameState* state = m_previousState;
    // If A, B and C were pushed in that order onto an empty stack, C gives B for depth 0, A for 1
    // and null for 2.
    for (int step = 0; step < depth && state != nullptr; ++step) {
        state = state->m_previousState;
    }
    return state;
}

void gxGameState::PaintAdditiveFrames(vantor::video::IVideoDriver* driver, bool bracket) {
    if (m_additiveFrames.empty()) {
        return;
    }
    const vantor::video::IRenderTarget* target = driver != nullptr ? driver->getCurrentRenderTarget() : nullptr;
    const int32_t width = target != nullptr ? target->getWidth() : ScreenWidth;
    // Decided once, so the begin and end calls stay paired.
    const bool scene = bracket && driver != nullptr;
    if (scene) {
        driver->beginScene2D();
    }
    // These globals outlast the call; they return to 0 after the loop, not to earlier values, so
    // later sprites do not inherit the additive blend.
    SpriteBlendOverride = 1;
    SpriteBlendMode = 1; // additive
    for (const AdditiveFrames& entry : m_additiveFrames) {
        // Only the recorded top and bottom limit the frame: it may glow across the whole width.
        SetClipRectFrom(SClipRect{0, entry.clipTop, width, entry.clipBottom});
        if (entry.sprite != nullptr) {
            // Only the low eight bits of alpha count: 255 stays 255, while 256 becomes 0.
            entry.sprite->PaintFrame(entry.frame, static_cast<float>(entry.x), static_cast<float>(entry.y), 0,
                                     entry.alpha & 0xFF);
        }
        ResetClipRect();
    }
    SpriteBlendMode = 0;
    SpriteBlendOverride = 0;
    m_additiveFrames.clear();
    if (scene) {
        driver->endScene2D();
    }
}
