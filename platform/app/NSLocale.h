#pragma once

#include <string>

namespace platform::app {

// The user's locale.
class NSLocale {
public:
    // The two-letter country code of the current locale (the device stand-in's setting); empty when
    // the locale names no country.
    static std::string currentCountryCode();
};

} // namespace platform::app
