#pragma once

#include <string>

namespace platform::app {

// Why a platform service failed: the error's domain, its code and a description for the log.
struct NSError {
    std::string domain;
    long code = 0;
    std::string description;
};

} // namespace platform::app
