#include "vantor/io/CTextureAttribute.h"

#include "vantor/io/AttributeText.h"
#include "vantor/video/IVideoDriver.h"

namespace vantor::io {

namespace {

// The text the driver's texture manager keeps for the texture's entry. Drivers have no texture
// manager yet, so no entry has a text and the reference names "<null>" as its file.
const char* entryTextOf(const video::IVideoDriver& /*driver*/, const video::ITexture& /*texture*/) {
    return nullptr;
}

// The texture the driver's texture manager knows under the name, or loads from the path under it.
// Without a texture manager nothing can be found.
Ptr<video::ITexture> findTexture(video::IVideoDriver& /*driver*/, const core::stringc& /*path*/,
                                 const core::stringc& /*name*/) {
    return nullptr;
}

} // namespace

CTextureAttribute::CTextureAttribute(const char* name, const Ptr<video::ITexture>& value,
                                     const Ptr<video::IVideoDriver>& driver, bool flag)
    : IAttribute(name, flag), m_value(value), m_driver(driver) {}

CTextureAttribute::~CTextureAttribute() = default;

core::stringc CTextureAttribute::getString() const {
    core::stringc text;
    if (m_value == nullptr || m_driver == nullptr) {
        return text;
    }
    const char* entryText = entryTextOf(*m_driver, *m_value);
    text = entryText != nullptr && entryText[0] != '\0' ? entryText : "<null>";
    text += ';';
    text += m_value->getName();
    return text;
}

core::stringw CTextureAttribute::getStringW() const {
    return widenText(getString());
}

void CTextureAttribute::setString(const char* text) {
    if (text == nullptr || text[0] == '\0' || m_driver == nullptr) {
        setTexture(nullptr);
        return;
    }
    // "path;name"; a text without a semicolon is both.
    const core::stringc reference(text);
    const std::size_t semicolon = reference.find(';');
    const core::stringc path = semicolon == core::stringc::npos ? reference : reference.substr(0, semicolon);
    const core::stringc name = semicolon == core::stringc::npos ? reference : reference.substr(semicolon + 1);
    setTexture(findTexture(*m_driver, path, name));
}

void CTextureAttribute::setTexture(const Ptr<video::ITexture>& texture) {
    m_value = texture;
}

void CTextureAttribute::writeTextTo(char* buffer, std::size_t size) const {
    copyText(getString(), buffer, size);
}

} // namespace vantor::io
