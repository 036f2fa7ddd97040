// The commands by which level scripts show texts: conversations, message lines, the timed text, the status line
// and the progress-saved notice. Text keys are looked up by the level in its own text table.
#include "Level/CLevel.h"
#include "Level/ILevelHost.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"

#include <lua.hpp>

#include <string>
#include <vector>

namespace {

constexpr int32_t kFontBig = 0;
constexpr int32_t kMessageFontMedium = 1;
constexpr int32_t kMessageFontSmall = 2;
constexpr int32_t kTimedTextHoldMs = 1000;
constexpr int32_t kTimedTextFadeRate = 2;
constexpr int32_t kProgressSavedShowMs = 1500;

// The argument at a position counted from 1; positions before the first (a call with too few arguments) read as
// missing, not as positions counted from the top of the stack.
std::string TextAt(lua_State* state, int index) {
    return index >= 1 ? std::string(ScriptTextArg(state, index)) : std::string();
}
int32_t IntegerAt(lua_State* state, int index) {
    return index >= 1 ? ScriptIntegerArg(state, index) : 0;
}
bool FlagAt(lua_State* state, int index) {
    return index >= 1 && ScriptFlagArg(state, index);
}

} // namespace

// The font kind of a message-line font name: a name holding "font_big" is the big font, "font_medium" the
// medium one, "font_sm" the small one; -1 for any other.
int32_t scriptcommands::FontKindFromName(std::string_view name) {
    if (name.find("font_big") != std::string_view::npos) {
        return kFontBig;
    }
    if (name.find("font_medium") != std::string_view::npos) {
        return kMessageFontMedium;
    }
    if (name.find("font_sm") != std::string_view::npos) {
        return kMessageFontSmall;
    }
    return -1;
}

// The font kind of a timed-text font name: "FONT_SMALL" small, "FONT_BIG" big when that font is loaded,
// medium for everything else.
int32_t scriptcommands::TimedTextFontKind(std::string_view name) {
    if (name == "FONT_SMALL") {
        return kMessageFontSmall;
    }
    if (name == "FONT_BIG") {
        const ILevelHost* host = GetLevelHost();
        return host == nullptr || host->HasFont(kFontBig) ? kFontBig : kMessageFontMedium;
    }
    return kMessageFontMedium;
}

// "HideMessage" (): the timed text, the notice, the dialogue box and the message lines go.
int scriptcommands::HideMessage(lua_State* /*state*/) {
    if (CLevel* level = GetLevel()) {
        level->HideMessage();
    }
    return 0;
}

// "ShowMessage" (key, value, key, value, ..., title key, integer, flag): the pairs before the last three
// arguments (with five or more arguments), those with an empty key dropped.
int scriptcommands::ShowMessage(lua_State* state) {
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return 0;
    }
    const int count = lua_gettop(state);
    std::vector<std::string> keys;
    std::vector<int32_t> values;
    if (count >= 5) {
        for (int pair = 0; pair < (count - 3) / 2; ++pair) {
            std::string key = TextAt(state, 2 * pair + 1);
            if (!key.empty()) {
                keys.push_back(std::move(key));
                values.push_back(IntegerAt(state, 2 * pair + 2));
            }
        }
    }
    level->ShowMessage(keys, values, TextAt(state, count - 2), IntegerAt(state, count - 1),
                       FlagAt(state, count) ? 1 : 0);
    return 0;
}

// "ShowDialogMessage" (keys..., integer): the non-empty keys as lines, without a title.
int scriptcommands::ShowDialogMessage(lua_State* state) {
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return 0;
    }
    const int count = lua_gettop(state);
    std::vector<std::string> keys;
    for (int index = 1; index < count; ++index) {
        std::string key = TextAt(state, index);
        if (!key.empty()) {
            keys.push_back(std::move(key));
        }
    }
    level->ShowMessage(keys, {}, std::string(), IntegerAt(state, count), 0);
    return 0;
}

// "ShowMessage2" (three keys, title key, three times, wrap width, font name).
int scriptcommands::ShowMessage2(lua_State* state) {
    if (CLevel* level = GetLevel()) {
        level->ShowMessageLines(TextAt(state, 1), TextAt(state, 2), TextAt(state, 3), TextAt(state, 4),
                                IntegerAt(state, 5), IntegerAt(state, 6), IntegerAt(state, 7), IntegerAt(state, 8),
                                FontKindFromName(ScriptTextArg(state, 9)));
    }
    return 0;
}

// "ShowMessageEx" (key, time, x, y, width, font name, fade flag, vertical alignment, horizontal alignment).
int scriptcommands::ShowMessageEx(lua_State* state) {
    if (CLevel* level = GetLevel()) {
        level->ShowTimedText(TextAt(state, 1), IntegerAt(state, 2), IntegerAt(state, 3), IntegerAt(state, 4),
                             IntegerAt(state, 5), TimedTextFontKind(ScriptTextArg(state, 6)), FlagAt(state, 7),
                             TextAt(state, 8), TextAt(state, 9), kTimedTextHoldMs, kTimedTextFadeRate, true);
    }
    return 0;
}

// "ShowStatusMessage" (key): a key sets the status line, an empty one clears it; anything but a text or number
// does nothing.
int scriptcommands::ShowStatusMessage(lua_State* state) {
    CLevel* level = GetLevel();
    if (level == nullptr || lua_gettop(state) < 1 || lua_isstring(state, 1) == 0) {
        return 0;
    }
    level->ShowStatusMessage(TextAt(state, 1));
    return 0;
}

// "ShowProgressSavedMessage" (): the progress-saved notice shows for 1.5 s.
int scriptcommands::ShowProgressSavedMessage(lua_State* /*state*/) {
    if (CLevel* level = GetLevel()) {
        level->SetProgressSavedTime(kProgressSavedShowMs);
    }
    return 0;
}
