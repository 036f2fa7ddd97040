#pragma once

namespace bkf {

// The platform part of an application: what differs from one platform to the next.
class ImplAppBase {
public:
    ImplAppBase() = default;
    virtual ~ImplAppBase() = default;
    ImplAppBase(const ImplAppBase&) = delete;
    ImplAppBase& operator=(const ImplAppBase&) = delete;

    virtual const char* GetMachineName() const { return "null"; }
    virtual void PresentScreen(int /*screenIndex*/) {}
};

} // namespace bkf
