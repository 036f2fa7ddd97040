#pragma once

#include <cstdint>

// A container whose children's visuals stand where it says: a slide of a slide show (kind 118) places
// them at its position and fades them with its alpha; a list (kind 31010) at its view origin plus its
// scroll offset.
class IMenuChildOrigin {
public:
    virtual ~IMenuChildOrigin() = default;
    // Screen pixels, before truncation.
    virtual float GetChildOriginX() const = 0;
    virtual float GetChildOriginY() const = 0;
    // A slide's alpha; 255 for a list.
    virtual uint8_t GetChildAlpha() const { return 255; }
};
