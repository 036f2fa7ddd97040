#pragma once

#include "Script/CScriptManager.h"

#include "tests/vantor/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

namespace scripttest {

// A running script host with small limits (a runaway script is stopped in a moment) and the game log
// captured.
class ScriptHostTest : public ::testing::Test {
protected:
    static SScriptLimits SmallLimits() {
        SScriptLimits limits;
        limits.instructionBudget = 200'000;
        limits.memoryCap = size_t{8} << 20;
        limits.timeLimitMs = 5000;
        return limits;
    }

    void SetUp() override { StartHost(SmallLimits()); }
    void TearDown() override {
        keys.clear();
        host.reset();
    }

    void StartHost(const SScriptLimits& limits) {
        host.reset();
        host = std::make_unique<CScriptManager>(limits);
        ASSERT_TRUE(host->Init()) << Log();
    }

    // Runs the text as a chunk of that name; the Lua status.
    int Run(const std::string& text, const char* name = "test") {
        return host->LoadChunk(text.data(), text.size(), name, true);
    }
    // A global as a number, or NaN for a global that is not a number.
    double Number(const char* name) const {
        lua_State* state = host->GetState();
        lua_getglobal(state, name);
        const double value = lua_type(state, -1) == LUA_TNUMBER ? lua_tonumber(state, -1) : 0.0 / 0.0;
        lua_pop(state, 1);
        return value;
    }
    // A global as a text, or "(none)" for a global that is not a string.
    std::string Text(const char* name) const {
        lua_State* state = host->GetState();
        lua_getglobal(state, name);
        size_t length = 0;
        const char* text = lua_type(state, -1) == LUA_TSTRING ? lua_tolstring(state, -1, &length) : nullptr;
        std::string value = text != nullptr ? std::string(text, length) : std::string("(none)");
        lua_pop(state, 1);
        return value;
    }
    // Starts the global function of that name as a script thread under a key of its own, which the
    // fixture keeps; the host's answer.
    int32_t Start(const char* function, int argCount = 0, const ScriptArg* args = nullptr) {
        keys.push_back(host->GetFunctionRef(function));
        return host->StartThread(keys.back().Get(), argCount, args, -1);
    }
    int Type(const char* name) const {
        lua_State* state = host->GetState();
        lua_getglobal(state, name);
        const int type = lua_type(state, -1);
        lua_pop(state, 1);
        return type;
    }
    // Every logged line joined.
    std::string Log() const {
        std::string text;
        for (const auto& message : log->messages) {
            text += message.text;
        }
        return text;
    }

    vantor::testing::ScopedCapturingLogSink log;
    std::unique_ptr<CScriptManager> host;
    std::vector<ScriptRef> keys;
};

} // namespace scripttest
