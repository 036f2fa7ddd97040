#pragma once

#include <cstdint>

namespace bkf {

// What the application asks for before its window exists. Fields no part of the system reads
// keep their place and default, named by their position.
struct CreationSettings {
    // A position or size the application leaves to the platform.
    static constexpr int32_t kPlatformDefault = 305419896;
    static constexpr int kTitleSize = 64;

    int32_t x = kPlatformDefault;
    int32_t y = kPlatformDefault;
    int32_t width = kPlatformDefault;  // surface pixels, written by the delegate
    int32_t height = kPlatformDefault; // surface pixels, written by the delegate
    bool flag5 = false;
    bool flag6 = false;
    bool flag7 = false;
    bool stencil = false;      // the view asks for 8 stencil bits
    bool creationFlag = false; // answered by the engine device's creation-flag query
    bool flag10 = false;
    int32_t updateMode = 1; // 1 display link, 2 repeating timer, 3 update thread, 4 event-pump timer
    bool flag12 = true;
    bool ftpServer = false;
    const char* profile = nullptr; // device profile name
    float contentScale = 1.0f;     // written by the delegate
    uint32_t driverMask = 4;       // bit 0 OpenGL ES 1.1, bit 1 OpenGL ES 2.0
    uint8_t colorBits = 16;
    uint8_t depthBits = 16;
    int32_t antialiasing = 0; // 0 none, 1 two samples, other four samples
    int32_t value20 = 0;
    bool flag21 = false;
    int32_t sharedContexts = 0; // extra contexts in the main context's share group
    bool flag23 = true;
    int32_t initialOrientation = 0;
    uint32_t allowedOrientations = 0; // 0 becomes 12 (landscape) at initialisation
    char title[kTitleSize] = "appname";
    char texts[8][kTitleSize] = {};
    uint32_t value28 = 0;
};

} // namespace bkf
