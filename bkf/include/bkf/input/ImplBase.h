#pragma once

namespace bkf::input {

// The platform part of the input manager: what differs from one platform to the next. Every
// operation does nothing in the base.
class ImplBase {
public:
    ImplBase() = default;
    virtual ~ImplBase() = default;
    ImplBase(const ImplBase&) = delete;
    ImplBase& operator=(const ImplBase&) = delete;

    // Turns the accelerometer's samples on or off; the interval is in seconds.
    virtual void SetAccelerometer(bool /*on*/, double /*intervalSeconds*/) {}
    // Called at the end of every input update.
    virtual void OnUpdateEnd() {}
};

} // namespace bkf::input
