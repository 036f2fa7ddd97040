#pragma once

// The quality and feature settings of the device the game runs on. So far it holds the settings
// that game code reads before the device profiles are loaded.
class DeviceOptions {
public:
    // The process-wide instance, null while none exists.
    static DeviceOptions* GetInstance();

    // Built-in defaults; becomes the process-wide instance.
    DeviceOptions();
    DeviceOptions(const DeviceOptions&) = delete;
    DeviceOptions& operator=(const DeviceOptions&) = delete;
    // Clears the process-wide instance.
    ~DeviceOptions();

    // Static meshes of level objects are batched into their zones.
    bool batching = true;
    // "Details level": scene nodes of low detail priority are dropped above 0, of medium above 1.
    int detailsLevel = 0;
    // "Use huge size fonts for In-Game": large-screen devices may use the large font sizes.
    bool hugeInGameFonts = false;
};
