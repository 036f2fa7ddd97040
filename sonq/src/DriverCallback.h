#pragma once

namespace sonq {

// The engine's output driver, as far as the engine itself calls it: suspension around the application's
// pauses, fades around its own, the per-pass update and the listener's and 3-D general properties.
class DriverCallback {
public:
    DriverCallback() = default;
    DriverCallback(const DriverCallback&) = delete;
    DriverCallback& operator=(const DriverCallback&) = delete;
    virtual ~DriverCallback() = default;

    virtual void Init() {}
    virtual void Shutdown() = 0;
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    virtual void FadeOut() {}
    virtual void FadeIn() {}
    // One update pass of elapsed seconds (at most 0.1).
    virtual void Update(float elapsed) = 0;
    virtual void SetProperty(int id, const void* value) = 0;
};

// Makes the platform's output driver; none is installed until the output exists. Tests install drivers of
// their own.
using DriverFactory = DriverCallback* (*)();
void SetDriverFactory(DriverFactory factory);
DriverFactory GetDriverFactory();

} // namespace sonq
