#pragma once

namespace vantor::video {

class IVideoDriver;

// The per-draw cache of vertex-stream bindings of one draw site, made by the driver it binds for.
class CDriverBinding {
public:
    explicit CDriverBinding(IVideoDriver* driver) : m_driver(driver) {}
    virtual ~CDriverBinding() = default;
    CDriverBinding(const CDriverBinding&) = delete;
    CDriverBinding& operator=(const CDriverBinding&) = delete;

    IVideoDriver* getDriver() const { return m_driver; }

private:
    IVideoDriver* m_driver; // not counted: a binding never outlives its driver
};

} // namespace vantor::video
