#pragma once

#include "vantor/io/IAttribute.h"

#include <cstddef>

namespace vantor::video {
class IVideoDriver;
}

namespace vantor::io {

// A counted texture. Its text is a reference to the texture: the file the texture manager loaded
// it from, a semicolon and the texture's name; it is empty without a texture or a driver.
class CTextureAttribute : public IAttribute {
public:
    // Takes references on the texture and the driver (either may be null).
    CTextureAttribute(const char* name, const Ptr<video::ITexture>& value, const Ptr<video::IVideoDriver>& driver,
                      bool flag);
    ~CTextureAttribute() override;

    bool getBool() const override { return m_value != nullptr; }
    core::stringc getString() const override;
    core::stringw getStringW() const override;
    Ptr<video::ITexture> getTexture() const override { return m_value; }

    // A null or empty text clears the texture; another text names the texture to find, which is
    // null when it cannot be found.
    void setString(const char* text) override;
    // Takes a reference on the new texture, then releases the old one.
    void setTexture(const Ptr<video::ITexture>& texture) override;

    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_TEXTURE; }
    const wchar_t* getTypeName() const override { return L"texture"; }

    // The reference text into a buffer of that size (cut to fit, terminated).
    void writeTextTo(char* buffer, std::size_t size) const;

private:
    // Released in reverse order: the driver first, then the texture.
    Ptr<video::ITexture> m_value;
    Ptr<video::IVideoDriver> m_driver;
};

} // namespace vantor::io
