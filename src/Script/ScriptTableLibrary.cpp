// The sandbox's table library: Lua's own, with concat, insert, remove and sort of our own, which check the
// call's limits as they go (Lua's walk and move elements in C, out of the hook's sight: sorting a few
// million numbers or joining them takes seconds). Results are Lua 5.1's, but for the order in which sort
// leaves elements that compare equal, which Lua leaves unspecified: ours is a heap sort, which stays
// inside the table's range whatever the comparator answers.
#include "Script/CScriptSandbox.h"
#include "Script/CScriptScratch.h"
#include "Script/ScriptLibraries.h"

#include <lua.hpp>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// An index argument narrowed to the int that Lua's table functions use.
int TableIndexArgument(lua_State* state, int index, long fallback) {
    return static_cast<int>(std::clamp<long>(ScriptIntegerArgument(state, index, fallback), INT_MIN, INT_MAX));
}

// The length of the table argument 1 (which must be a table).
int TableLength(lua_State* state) {
    luaL_checktype(state, 1, LUA_TTABLE);
    return static_cast<int>(std::min<size_t>(lua_objlen(state, 1), INT_MAX));
}

// table.concat (table, separator, first, last): the strings and numbers from first to last, joined.
int TableConcat(lua_State* state) {
    size_t separatorLength = 0;
    const char* separator = luaL_optlstring(state, 2, "", &separatorLength);
    luaL_checktype(state, 1, LUA_TTABLE);
    const int first = TableIndexArgument(state, 3, 1);
    const int last = lua_isnoneornil(state, 4) ? TableLength(state) : TableIndexArgument(state, 4, 0);
    CScriptSandbox::WorkMeter meter(state);
    // First the length, with the check of every element; then the bytes, in a block the cap counts.
    lua_Number total = 0;
    for (long i = first; i <= last; ++i) {
        lua_rawgeti(state, 1, static_cast<int>(i));
        if (lua_isstring(state, -1) == 0) {
            return luaL_error(state, "invalid value (%s) at index %d in table for 'concat'", luaL_typename(state, -1),
                              static_cast<int>(i));
        }
        size_t length = 0;
        lua_tolstring(state, -1, &length);
        total += static_cast<lua_Number>(length) + (i != last ? static_cast<lua_Number>(separatorLength) : 0);
        lua_pop(state, 1);
        meter.Step();
    }
    CScriptScratch joined(state, total);
    // Nothing between the two walks runs script code, so the elements are those measured; the copies
    // still stay inside the block.
    size_t written = 0;
    const auto append = [&joined, &written](const char* bytes, size_t length) {
        length = std::min(length, joined.Size() - written);
        std::memcpy(joined.Data() + written, bytes, length);
        written += length;
    };
    for (long i = first; i <= last; ++i) {
        lua_rawgeti(state, 1, static_cast<int>(i));
        size_t length = 0;
        const char* text = lua_tolstring(state, -1, &length);
        append(text, length);
        lua_pop(state, 1);
        if (i != last) {
            append(separator, separatorLength);
        }
        meter.Step((length + separatorLength) / 16 + 1);
    }
    joined.Push(state);
    return 1;
}

// table.insert (table, [position,] value): at the end, or at the position with the elements from there
// moved up by one.
int TableInsert(lua_State* state) {
    long end = static_cast<long>(TableLength(state)) + 1;
    long position = end;
    switch (lua_gettop(state)) {
    case 2:
        break;
    case 3: {
        position = TableIndexArgument(state, 2, 0);
        end = std::max(end, position);
        CScriptSandbox::WorkMeter meter(state);
        for (long i = end; i > position; --i) {
            lua_rawgeti(state, 1, static_cast<int>(i - 1));
            lua_rawseti(state, 1, static_cast<int>(i));
            meter.Step();
        }
        break;
    }
    default:
        return luaL_error(state, "wrong number of arguments to 'insert'");
    }
    lua_rawseti(state, 1, static_cast<int>(position));
    return 0;
}

// table.remove (table, position): the element at the position (the last by default), with the elements
// after it moved down by one; nothing for a position outside 1 to the length.
int TableRemove(lua_State* state) {
    const int end = TableLength(state);
    int position = TableIndexArgument(state, 2, end);
    if (position < 1 || position > end) {
        return 0;
    }
    lua_rawgeti(state, 1, position);
    CScriptSandbox::WorkMeter meter(state);
    for (; position < end; ++position) {
        lua_rawgeti(state, 1, position + 1);
        lua_rawseti(state, 1, position);
        meter.Step();
    }
    lua_pushnil(state);
    lua_rawseti(state, 1, end);
    return 1;
}

// The elements of a sort: the table at index 1, the comparator (or nil) at index 2.
class CTableSorter {
public:
    explicit CTableSorter(lua_State* state) : m_state(state), m_meter(state) {}

    void Sort(int count) {
        for (int root = count / 2; root >= 1; --root) {
            SiftDown(root, count);
        }
        for (int last = count; last > 1; --last) {
            Swap(1, last);
            SiftDown(1, last - 1);
        }
    }

private:
    // Whether element a goes before element b: the comparator's answer, or Lua's '<'.
    bool Before(int a, int b) {
        m_meter.Step();
        lua_rawgeti(m_state, 1, a);
        lua_rawgeti(m_state, 1, b);
        bool before = false;
        if (lua_isnil(m_state, 2)) {
            before = lua_lessthan(m_state, -2, -1) != 0;
            lua_pop(m_state, 2);
        } else {
            lua_pushvalue(m_state, 2);
            lua_insert(m_state, -3);
            lua_call(m_state, 2, 1);
            before = lua_toboolean(m_state, -1) != 0;
            lua_pop(m_state, 1);
        }
        return before;
    }
    void Swap(int a, int b) {
        lua_rawgeti(m_state, 1, a);
        lua_rawgeti(m_state, 1, b);
        lua_rawseti(m_state, 1, a);
        lua_rawseti(m_state, 1, b);
    }
    // Moves the element at the root down the heap [root, last] until neither child goes after it.
    void SiftDown(int root, int last) {
        while (root <= last / 2) {
            int child = root * 2;
            if (child < last && Before(child, child + 1)) {
                ++child;
            }
            if (!Before(root, child)) {
                return;
            }
            Swap(root, child);
            root = child;
        }
    }

    lua_State* m_state;
    CScriptSandbox::WorkMeter m_meter;
};

// table.sort (table, comparator): the elements from 1 to the length in order.
int TableSort(lua_State* state) {
    const int count = TableLength(state);
    luaL_checkstack(state, 40, "");
    if (!lua_isnoneornil(state, 2)) {
        luaL_checktype(state, 2, LUA_TFUNCTION);
    }
    lua_settop(state, 2);
    CTableSorter(state).Sort(count);
    return 0;
}

} // namespace

void OpenScriptTableLibrary(lua_State* state) {
    OpenLuaLibrary(state, luaopen_table, LUA_TABLIBNAME);
    lua_getglobal(state, LUA_TABLIBNAME);
    const luaL_Reg own[] = {
        {"concat", TableConcat},
        {"insert", TableInsert},
        {"remove", TableRemove},
        {"sort", TableSort},
    };
    for (const luaL_Reg& function : own) {
        lua_pushcfunction(state, function.func);
        lua_setfield(state, -2, function.name);
    }
    lua_pop(state, 1);
}
