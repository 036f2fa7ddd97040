#pragma once

#include "vantor/video/IShader.h"

namespace vantor::video {

// A placeholder shader: it names a shader that has no program (the "NULL" shader of scene databases, the
// pink fallback) and owns nothing on the device.
class CNullShader : public IShader {
public:
    CNullShader(uint16_t id, const char* name, IVideoDriver* driver)
        : IShader(driver, name, id), m_cachedId(id), m_stateWord(1) {}
    explicit CNullShader(IVideoDriver* driver) : IShader(driver, "", 0) {}

    void deserializeAttributes(io::IAttributes* in) override {
        IShader::deserializeAttributes(in);
        m_cachedId = getId();
        m_stale = false;
    }
    void invalidate() override {}

    virtual void update() {}
    // The id, refreshed from the shader's when it went stale.
    virtual uint16_t getCurrentID() {
        refresh();
        return m_cachedId;
    }
    virtual uint32_t getStateWord() {
        refresh();
        return m_stateWord;
    }

private:
    void refresh() {
        if (m_stale) {
            m_cachedId = getId();
            m_stale = false;
        }
    }

    uint16_t m_cachedId = 0;
    bool m_stale = false;
    uint32_t m_stateWord = 0;
};

} // namespace vantor::video
