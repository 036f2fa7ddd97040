#pragma once

#include <string>
#include <vector>

class CGameObject;

// One argument of a script command. A number sets both the integer and the float, a string the text,
// a boolean the flag; what an argument does not set keeps the value of the argument before it.
struct paramData {
    int intValue = 0;
    float floatValue = 0.0f;
    std::string text{};
    bool flag = false;
    CGameObject* object = nullptr;
};

// The parameter block of message 18 (a script command): the command's name and its arguments.
struct SScriptCommand {
    static constexpr int kMessage = 18;

    std::string name;
    std::vector<paramData> params;
};
