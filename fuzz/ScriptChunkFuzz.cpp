// Runs arbitrary bytes as a level script chunk in a sandboxed host with small limits, then starts the
// chunk's function "Main" (when it defines one) as a script thread and runs a few frames. Nothing may
// crash, hang or grow past the memory cap, and the host stack does not fill up.
#include "FuzzProperty.h"

#include "Script/CScriptManager.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>

int FuzzScriptChunk(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    SScriptLimits limits;
    limits.instructionBudget = 100'000;
    limits.memoryCap = std::size_t{4} << 20;
    limits.timeLimitMs = 500;
    CScriptManager host(limits);
    RequireProperty(host.Init(), "the host starts");
    host.LoadChunk(reinterpret_cast<const char*>(data), size, "fuzz", true);
    // A chunk that did not load leaves its message until the next operation.
    RequireProperty(lua_gettop(host.GetState()) <= 1, "the run leaves at most the load's message");
    const ScriptRef main = host.GetFunctionRef("Main");
    host.StartThread(main.Get(), 0, nullptr, -1);
    for (int frame = 0; frame < 4; ++frame) {
        host.Update(16);
    }
    RequireProperty(lua_gettop(host.GetState()) == 0, "the frames leave the host stack empty");
    RequireProperty(host.GetSandbox().GetMemoryUsed() <= limits.memoryCap, "the state stays below its cap");
    host.Shutdown();
    return 0;
}
