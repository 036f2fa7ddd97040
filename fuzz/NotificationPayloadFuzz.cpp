// Push-notification payloads from arbitrary bytes: a payload that reads names every value, one that does
// not says why. The same bytes are read as a list of screen modes and a life-cycle name, the script's
// other small readers.
#include "FuzzProperty.h"
#include "platform/app/InputScript.h"
#include "platform/app/NotificationPayload.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

int FuzzNotificationPayload(const uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::app::NotificationPayload payload;
    std::string error;
    if (platform::app::ParseNotificationPayload(text, payload, error)) {
        for (const auto& [key, value] : payload.values()) {
            RequireProperty(!key.empty(), "every key has a name");
        }
    } else {
        RequireProperty(!error.empty(), "a refused payload says why");
    }
    std::vector<platform::app::CGSize> modes;
    if (platform::app::ParseScreenModes(text, modes)) {
        RequireProperty(!modes.empty(), "a list of modes names one");
    }
    platform::app::InputAction action = platform::app::InputAction::BecomeActive;
    platform::app::ParseLifecycleAction(text, action);
    return 0;
}
