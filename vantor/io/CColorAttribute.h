#pragma once

#include "vantor/io/CColorfAttribute.h"

namespace vantor::io {

// A 32-bit colour, stored as four float components like a colorf attribute and converting to
// numbers the same way. Its wide text, the one its XML form stores, is eight lower-case hexadecimal
// digits of alpha, red, green and blue ("ff112233"); its narrow text is the list of its floats.
class CColorAttribute : public CColorfAttribute {
public:
    // The channels as floats; the container converts a 32-bit colour into them.
    CColorAttribute(const char* name, const video::SColorf& value, bool flag) : CColorfAttribute(name, value, flag) {}

    core::stringw getStringW() const override;
    // Reads up to four pairs of hexadecimal digits as alpha, red, green and blue; channels without
    // a pair are 0.
    void setString(const char* text) override;

    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_COLOR; }
    const wchar_t* getTypeName() const override { return L"color"; }
};

} // namespace vantor::io
