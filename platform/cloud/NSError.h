#pragma once

#include <string>
#include <utility>

namespace platform::cloud {

// An error handed back through an out-argument: its domain text, its code and a description.
struct NSError {
    std::string domain;
    int code = 0;
    std::string localizedDescription;

    static NSError make(std::string domain, int code, std::string description = {}) {
        NSError error;
        error.domain = std::move(domain);
        error.code = code;
        error.localizedDescription = std::move(description);
        return error;
    }
    // "Error Domain=<domain> Code=<code>", and the description when there is one.
    std::string description() const;
};

} // namespace platform::cloud
