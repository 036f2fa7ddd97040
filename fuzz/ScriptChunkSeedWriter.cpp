// Writes the seed corpus of the script-chunk fuzz target into the folder given as the argument: plain
// chunks, a thread that waits, runaway and hostile chunks, and a precompiled one.
#include "WriteSeed.h"

#include <lua.hpp>

#include <string>

namespace {

// A precompiled chunk made by a plain Lua state.
std::string PrecompiledScriptSeed() {
    lua_State* plain = luaL_newstate();
    std::string bytes;
    if (luaL_loadstring(plain, "compiled = 1") == 0) {
        lua_dump(
            plain,
            [](lua_State*, const void* data, size_t size, void* out) {
                static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
                return 0;
            },
            &bytes);
    }
    lua_close(plain);
    return bytes;
}

} // namespace

bool WriteScriptChunkSeeds(const std::filesystem::path& folder) {
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"globals", "x = 1 t = {a = 'b', [2] = 3.5} print(x, t.a)"},
        {"thread", "function Main() for i = 1, 3 do coroutine.yield(2, 10) end done = true end"},
        {"held-thread", "function Main() coroutine.yield(5) end"},
        {"loop", "while true do end"},
        {"swallowing", "pcall(function() while true do end end) xpcall(function() end, print) "
                       "coroutine.resume(coroutine.create(function() while true do end end))"},
        {"memory", "local t = {} for i = 1, 1e6 do t[i] = string.rep('x', 1000) .. i end"},
        {"rep", "function Main() local s = string.rep('x', 2^28) end"},
        {"loaders", "loadstring('\\27Lua')() load(function() return nil end)"},
        {"syntax", "function ("},
        {"precompiled", PrecompiledScriptSeed()},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
