// Input scripts from arbitrary bytes: a script that reads gives its steps in frame order, each with what
// its action needs; one that does not says why.
#include "FuzzProperty.h"
#include "platform/app/InputScript.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using platform::app::InputAction;
using platform::app::InputStep;

void CheckInputSteps(const std::vector<InputStep>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        RequireProperty(i == 0 || steps[i - 1].frame <= steps[i].frame, "steps are in frame order");
        if (steps[i].action == InputAction::ScreenConnect) {
            RequireProperty(!steps[i].modes.empty(), "a display comes with its modes");
        }
    }
}

} // namespace

int FuzzInputScript(const uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<InputStep> steps;
    std::string error;
    if (platform::app::ParseInputScript(text, steps, error)) {
        CheckInputSteps(steps);
    } else {
        RequireProperty(!error.empty(), "a refused script says why");
    }
    return 0;
}
