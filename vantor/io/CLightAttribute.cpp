/*
 * Holds a light and a driver and offers only a marker as text, so the light cannot be rebuilt from
 * it.
 */
#include "vantor/io/CLightAttribute.h"

#include "vantor/io/AttributeText.h"
#include "vantor/video/IVideoDriver.h"

namespace vantor::io {

CLightAttribute::CLightAttribute(const char* name, const Ptr<video::CLight>& value,
                                 const Ptr<video::IVideoDriver>& driver, bool flag)
    : IAttribute(name, flag), m_value(value), m_driver(driver) {}

// Defined here because releasing the driver needs its full type, which the header only declares.
CLightAttribute::~CLightAttribute() = default;

core::stringw CLightAttribute::getStringW() const {
    return m_value != nullptr ? L"light" : L"";
}

void CLightAttribute::setLight(const Ptr<video::CLight>& light) {
    m_value = light;
}

void CLightAttribute::writeTextTo(char* buffer, std::size_t size) const {
    copyText(core::stringc(m_value != nullptr ? "light" : ""), buffer, size);
}

} // namespace vantor::io
