/*
 * Renders an error as one line of text, quoting the localized description only when it is not
 * empty.
 */
#include "platform/cloud/NSError.h"

namespace platform::cloud {

std::string NSError::description() const {
    std::string text = "Error Domain=" + domain + " Code=" + std::to_string(code);
    if (!localizedDescription.empty()) {
        text += " \"" + localizedDescription + "\"";
    }
    return text;
}

} // namespace platform::cloud
