#pragma once

#include "vantor/io/IAttribute.h"

#include <cstddef>

namespace vantor::video {
class IVideoDriver;
}

namespace vantor::io {

// A counted light. Its text only says whether a light is held: the narrow text is always "light",
// the wide text "light" with a light and empty without.
class CLightAttribute : public IAttribute {
public:
    // Takes references on the light and the driver (either may be null).
    CLightAttribute(const char* name, const Ptr<video::CLight>& value, const Ptr<video::IVideoDriver>& driver,
                    bool flag);
    ~CLightAttribute() override;

    bool getBool() const override { return m_value != nullptr; }
    core::stringc getString() const override { return "light"; }
    core::stringw getStringW() const override;
    Ptr<video::CLight> getLight() const override { return m_value; }

    // Takes a reference on the new light, then releases the old one.
    void setLight(const Ptr<video::CLight>& light) override;

    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_LIGHT; }
    const wchar_t* getTypeName() const override { return L"light"; }

    // "light" with a light, else the empty text, into a buffer of that size (cut to fit, terminated).
    void writeTextTo(char* buffer, std::size_t size) const;

private:
    // Released in reverse order: the driver first, then the light.
    Ptr<video::CLight> m_value;
    Ptr<video::IVideoDriver> m_driver;
};

} // namespace vantor::io
