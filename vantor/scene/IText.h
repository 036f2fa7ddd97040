#pragma once

#include <cstdint>

namespace vantor::scene {

// Something that shows a line of text in a colour.
class IText {
public:
    virtual ~IText() = default;
    // Copies the text up to its terminating zero; text must not be null.
    virtual void setText(const wchar_t* text) = 0;
    // An ARGB colour.
    virtual void setColor(uint32_t color) = 0;
};

} // namespace vantor::scene
