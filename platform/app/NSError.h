#pragma once

#include <string>

namespace platform::app {

// Why a platform service failed: the error's domain, its code and a description for the log.
struct NSError {
    std::string domain;
    long code = 0;
    std::string description;

    // "Error Domain=<domain> Code=<code>", then the description in quotes when there is one.
    std::string debugDescription() const {
        std::string text = "Error Domain=" + domain + " Code=" + std::to_string(code);
        if (!description.empty()) {
            text += " \"" + description + "\"";
        }
        return text;
    }
};

} // namespace platform::app
