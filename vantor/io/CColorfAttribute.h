#pragma once

#include "vantor/io/CNumbersAttribute.h"
#include "vantor/video/SColorf.h"

namespace vantor::io {

// A colour of four float components: red, green, blue, alpha. As a number it is the packed 32-bit
// colour (blue in the highest byte, then green, red, alpha); as text the list of its four floats.
class CColorfAttribute : public CNumbersAttribute {
public:
    CColorfAttribute(const char* name, const video::SColorf& value, bool flag)
        : CNumbersAttribute(name, {value.r, value.g, value.b, value.a}, flag) {}

    // getColor packed: blue in bits 24 to 31, green 16 to 23, red 8 to 15, alpha 0 to 7.
    int32_t getInt() const override;
    // The packed colour taken as unsigned.
    float getFloat() const override;
    // Unpacks the colour as getInt packs it, each channel times the float nearest 1/255.
    void setInt(int32_t value) override;
    void setFloat(float value) override;

    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_COLORF; }
    const wchar_t* getTypeName() const override { return L"colorf"; }
};

} // namespace vantor::io
