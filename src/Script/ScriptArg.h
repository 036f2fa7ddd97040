#pragma once

#include <cstdint>

// One start argument of a script thread: a tag and its value. Integers and floats reach the script as
// numbers; a handle (of the game's handle table) as the number that names it.
struct ScriptArg {
    enum ETag : uint8_t { TAG_INTEGER = 0, TAG_FLOAT = 1, TAG_HANDLE = 2 };

    static ScriptArg Integer(int32_t value) {
        ScriptArg arg;
        arg.tag = TAG_INTEGER;
        arg.integer = value;
        return arg;
    }
    static ScriptArg Float(float value) {
        ScriptArg arg;
        arg.tag = TAG_FLOAT;
        arg.number = value;
        return arg;
    }
    static ScriptArg Handle(uint64_t value) {
        ScriptArg arg;
        arg.tag = TAG_HANDLE;
        arg.handle = value;
        return arg;
    }

    uint8_t tag = TAG_INTEGER;
    int32_t integer = 0;
    float number = 0.0f;
    uint64_t handle = 0;
};
