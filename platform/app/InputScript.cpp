/*
 * Turns the text of an input script into a list of steps in frame order, or into a message about
 * the first line it cannot accept. LoadInputScript reads the file and passes its text to
 * ParseInputScript, which cuts off comments and gives each line that is left to ParseStep. There
 * the action is looked up in a constant table that also supplies the usage text for messages, and
 * its arguments are read into the step. The name tables serve the public lookups for controls and
 * life-cycle actions too.
 */
#include "platform/app/InputScript.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform::app {

namespace {

// A row of the script's vocabulary. The count in numbers drives just the last branch of ParseStep;
// actions with a branch of their own, the touches among them, read their arguments there. A null
// arguments makes the usage message say "takes nothing".
struct ActionName {
    const char* name;
    InputAction action;
    int numbers;           // numbers that follow the name
    const char* arguments; // what follows the name, for the message about a line that lacks it
};

constexpr ActionName kActions[] = {
    {"active", InputAction::BecomeActive, 0, nullptr},
    {"resign", InputAction::ResignActive, 0, nullptr},
    {"background", InputAction::EnterBackground, 0, nullptr},
    {"foreground", InputAction::EnterForeground, 0, nullptr},
    {"memory", InputAction::MemoryWarning, 0, nullptr},
    {"terminate", InputAction::Terminate, 0, nullptr},
    {"touch-began", InputAction::TouchBegan, 3, "FINGER X Y"},
    {"touch-moved", InputAction::TouchMoved, 3, "FINGER X Y"},
    {"touch-ended", InputAction::TouchEnded, 3, "FINGER X Y"},
    {"touch-cancelled", InputAction::TouchCancelled, 3, "FINGER X Y"},
    {"motion", InputAction::Motion, 3, "ROLL PITCH YAW"},
    {"acceleration", InputAction::Acceleration, 3, "X Y Z"},
    {"orientation", InputAction::Orientation, 1, "N (0 to 6)"},
    {"screen-connect", InputAction::ScreenConnect, 0, "WxH[,WxH...] (1 to 65535 pixels)"},
    {"screen-disconnect", InputAction::ScreenDisconnect, 0, nullptr},
    {"notification", InputAction::Notification, 0, "KEY=VALUE ..."},
    {"alert", InputAction::AlertAnswer, 0, "BUTTON"},
    {"type", InputAction::Type, 0, "TEXT"},
    {"control", InputAction::Control, 0, "NAME [X Y]"},
    {"view-close", InputAction::ViewClose, 0, "xpm|social"},
    {"view-tap", InputAction::ViewTap, 2, "X Y"},
    {"view-link", InputAction::ViewLink, 0, "PATH (from /)"},
    {"view-dump", InputAction::ViewDump, 0, "FILE"},
    {"audio-interruption", InputAction::AudioInterruption, 0, "begin|end"},
    {"music", InputAction::Music, 0, "playing|paused|stopped|song ID|library"},
    {"picker", InputAction::PeerPicker, 0, "NAME|cancel"},
    {"wait", InputAction::Wait, 0, "play|screen ID"},
    {"picture", InputAction::Picture, 0, "FILE"},
};

// A control's name and whether X and Y must follow it in the script.
struct ControlName {
    const char* name;
    bool takesPoint;
};

constexpr ControlName kControls[] = {
    {"move", true},        {"move-release", false}, {"look", true},   {"look-release", false},
    {"fire", false},       {"fire-release", false}, {"fire2", false}, {"fire2-release", false},
    {"double-tap", false}, {"iron-sight", false},   {"jump", false},  {"restart", false},
};

// The rest of the line without its leading and trailing blanks.
std::string RestOfLine(std::istringstream& words) {
    // Reading goes on where the last >> stopped, so the blank after the action's name is still in
    // front. Blanks inside the text are kept: "  a  b " becomes "a  b". Cutting "\r" lets files
    // with Windows line ends work.
    std::string rest;
    std::getline(words, rest);
    const std::size_t first = rest.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return std::string();
    }
    return rest.substr(first, rest.find_last_not_of(" \t\r") - first + 1);
}

// The match is exact, including case. The result points into the constant table, so it stays valid
// and nobody frees it; null means the name is unknown.
const ActionName* FindAction(const std::string& name) {
    for (const ActionName& entry : kActions) {
        if (name == entry.name) {
            return &entry;
        }
    }
    return nullptr;
}

// The names of the script's controls, for the message about a name that is none of them.
std::string ControlNames() {
    std::string names;
    for (const ControlName& control : kControls) {
        names += (names.empty() ? "" : ", ") + std::string(control.name);
    }
    return names;
}

// Reads one step; empty when the line is a step, else what is wrong with it.
std::string ParseStep(std::istringstream& words, InputStep& step) {
    // Signed, so that "-5" is read as a negative number and refused; an unsigned read would wrap
    // it into a huge frame.
    long long frame = -1;
    std::string name;
    if (!(words >> frame) || frame < 0) {
        return "a step starts with its frame, a number from 0";
    }
    if (!(words >> name)) {
        return "the frame has no action";
    }
    const ActionName* action = FindAction(name);
    if (action == nullptr) {
        return "\"" + name + "\" is no action";
    }
    // For example "motion takes ROLL PITCH YAW", or "resign takes nothing".
    const std::string usage = name + " takes " + (action->arguments != nullptr ? action->arguments : "nothing");
    step.frame = static_cast<uint64_t>(frame);
    step.action = action->action;
    // The actions that take the rest of the line return on their own, ahead of the check for
    // surplus words at the end: blanks and further words belong to their text.
    if (step.action == InputAction::Notification) {
        std::string error;
        if (!ParseNotificationPayload(RestOfLine(words), step.payload, error)) {
            return error;
        }
        // A payload that parses but has no entries is refused as well.
        return step.payload.empty() ? usage : std::string();
    }
    if (step.action == InputAction::AlertAnswer || step.action == InputAction::Type ||
        step.action == InputAction::PeerPicker || step.action == InputAction::ViewDump ||
        step.action == InputAction::Picture) {
        step.answer = RestOfLine(words);
        return step.answer.empty() ? usage : std::string();
    }
    if (step.action == InputAction::ViewLink) {
        step.answer = RestOfLine(words);
        return step.answer.empty() || step.answer[0] != '/' ? usage : std::string();
    }
    if (step.action == InputAction::Control) {
        bool takesPoint = false;
        if (!(words >> step.answer)) {
            return usage;
        }
        if (!IsScriptControl(step.answer, takesPoint)) {
            return "\"" + step.answer + "\" is no control (" + ControlNames() + ")";
        }
        // "control move 0.5 -1" fills values with 0.5 and -1. For a control without a point
        // nothing is read here, so "control fire 1 2" is refused at the end because of the "1".
        if (takesPoint && !(words >> step.values[0] >> step.values[1])) {
            return step.answer + " takes X Y";
        }
    } else if (step.action == InputAction::ViewClose) {
        if (!(words >> step.answer) || (step.answer != "xpm" && step.answer != "social")) {
            return usage;
        }
    } else if (step.action == InputAction::Wait) {
        if (!(words >> step.answer) || (step.answer != "play" && step.answer != "screen")) {
            return usage;
        }
        if (step.answer == "screen") {
            // Read wider than 32 bits so that an id above INT32_MAX is seen and refused. Any id
            // that passes fits a double exactly.
            long long id = -1;
            if (!(words >> id) || id < 0 || id > INT32_MAX) {
                return usage;
            }
            step.values[0] = static_cast<double>(id);
        }
    } else if (step.action == InputAction::AudioInterruption) {
        if (!(words >> step.answer) || (step.answer != "begin" && step.answer != "end")) {
            return usage;
        }
    } else if (step.action == InputAction::Music) {
        if (!(words >> step.answer)) {
            return usage;
        }
        if (step.answer == "song") {
            long long id = -1;
            if (!(words >> id) || id < 0) {
                return usage;
            }
            step.values[0] = static_cast<double>(id);
        } else if (step.answer != "playing" && step.answer != "paused" && step.answer != "stopped" &&
                   step.answer != "library") {
            return usage;
        }
    } else if (step.action == InputAction::ScreenConnect) {
        // The list is read as one word, so it may hold no blanks: "640x480, 1280x720" gives
        // "640x480," here and is refused for its trailing comma.
        std::string modes;
        if (!(words >> modes) || !ParseScreenModes(modes, step.modes)) {
            return usage;
        }
    } else if (step.action >= InputAction::TouchBegan && step.action <= InputAction::TouchCancelled) {
        if (!(words >> step.finger >> step.values[0] >> step.values[1])) {
            return usage;
        }
    } else {
        // Reads as many numbers as the table asks for, none for actions such as "active". The
        // count must not exceed 3, the size of step.values.
        for (int i = 0; i < action->numbers; ++i) {
            if (!(words >> step.values[i])) {
                return usage;
            }
        }
        if (step.action == InputAction::Orientation && (step.values[0] < 0.0 || step.values[0] > 6.0)) {
            return usage;
        }
    }
    // Whatever is left makes the line invalid, so "active now" is reported for its "now" rather
    // than carried out as "active".
    std::string rest;
    if (words >> rest) {
        return "\"" + rest + "\" follows the step (" + usage + ")";
    }
    return std::string();
}

} // namespace

// takesPoint is written only when the name is found; otherwise the caller's value stays.
bool IsScriptControl(const std::string& name, bool& takesPoint) {
    for (const ControlName& control : kControls) {
        if (name == control.name) {
            takesPoint = control.takesPoint;
            return true;
        }
    }
    return false;
}

// Relies on the life-cycle actions coming first in InputAction, with Terminate as the last of
// them. "touch-began" is in the table but lies beyond it, so it gives false and leaves action as
// it was.
bool ParseLifecycleAction(const std::string& name, InputAction& action) {
    const ActionName* found = FindAction(name);
    if (found == nullptr || found->action > InputAction::Terminate) {
        return false;
    }
    action = found->action;
    return true;
}

// The caller's list is cleared first and filled item by item, so after a false it may hold the
// modes that came before the bad one.
bool ParseScreenModes(const std::string& text, std::vector<CGSize>& modes) {
    modes.clear();
    if (text.empty() || text.back() == ',') {
        return false; // the reading below would not see an empty last item
    }
    std::istringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        float width = 0.0f;
        float height = 0.0f;
        char tail = 0;
        // The %c catches anything after the height: "640x480" converts two values and passes,
        // "640x480p" converts three and "640" one, and both fail. An empty item, as between two
        // commas, converts none and fails too.
        if (std::sscanf(item.c_str(), "%fx%f%c", &width, &height, &tail) != 2 || width < 1.0f || height < 1.0f ||
            width > 65535.0f || height > 65535.0f) {
            return false;
        }
        modes.push_back(CGSize{width, height});
    }
    return !modes.empty();
}

// All or nothing: steps collect in a local list that replaces the caller's only after the last
// line, so on failure steps is unchanged. A text without any step succeeds with an empty list.
bool ParseInputScript(const std::string& text, std::vector<InputStep>& steps, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    int previousNumber = 0;
    std::vector<InputStep> parsed;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so the number in a message is the line's number in
        // the file.
        ++number;
        // Cut before the line is parsed, so a '#' ends the line even within the text of an action:
        // "5 type a#b" types "a". Without a '#', find gives npos and the whole line stays.
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        std::istringstream words(line);
        InputStep step;
        const std::string reason = ParseStep(words, step);
        if (!reason.empty()) {
            error = "input script line " + std::to_string(number) + " is not understood (" + reason + "): " + line;
            return false;
        }
        // As for --lifecycle: a step before the one ahead of it is most likely a mistake.
        if (!parsed.empty() && step.frame < parsed.back().frame) {
            error = "input script line " + std::to_string(number) + " is out of frame order: its frame " +
                    std::to_string(step.frame) + " comes before frame " + std::to_string(parsed.back().frame) +
                    " of line " + std::to_string(previousNumber);
            return false;
        }
        // Kept apart from number because skipped lines may lie between two steps. Steps with equal
        // frames pass the check above and keep their order.
        previousNumber = number;
        parsed.push_back(std::move(step));
    }
    steps = std::move(parsed);
    return true;
}

bool LoadInputScript(const std::string& path, std::vector<InputStep>& steps, std::string& error) {
    // A folder opens as a stream that reads nothing: it would pass for an empty script.
    std::error_code code;
    // The overload with an error code does not throw. For a path that does not exist it gives
    // false, and opening the file below reports the failure.
    if (std::filesystem::is_directory(path, code)) {
        error = "the input script " + path + " is a folder, not a file";
        return false;
    }
    std::ifstream file(path);
    if (!file) {
        error = "cannot read the input script " + path;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // Asks the file, not text: inserting an empty file sets the fail bit of text, yet that is no
    // read error and gives an empty script.
    if (file.bad()) {
        error = "cannot read the input script " + path;
        return false;
    }
    return ParseInputScript(text.str(), steps, error);
}

} // namespace platform::app
