// The sandbox's own string and table functions answer as Lua 5.1's: every case runs in the sandbox and in a
// plain state of the system's Lua library, and both answers (values, captures, counts, error messages) must
// be the same.
#include "Script/CScriptManager.h"

#include "ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstring>
#include <string>

namespace scripttest {
namespace {

// Defined in both states: the answers of a call as one text (each value's type and text), and the captures
// of every step of a gmatch walk.
constexpr const char* kOracleHelpers = R"(
function describe(...)
  local parts = {}
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    parts[#parts + 1] = type(v) .. ':' .. tostring(v)
  end
  return table.concat(parts, '|')
end
function each(s, p)
  local out = {}
  for a, b in string.gmatch(s, p) do out[#out + 1] = tostring(a) .. ',' .. tostring(b) end
  return #out .. ':' .. table.concat(out, ';')
end
function sorted(t, comparator)
  table.sort(t, comparator)
  return table.concat(t, ',')
end
)";

// The Lua expressions compared, each evaluated in a protected call.
constexpr const char* kOracleCases[] = {
    // find: plain and pattern searches, starts, anchors, captures and position captures.
    "string.find('hello world', 'o w')",
    "string.find('hello world', 'o', 6)",
    "string.find('hello world', 'l', -3)",
    "string.find('hello', '', 10)",
    "string.find('hello', '', -10)",
    "string.find('hello', 'l', 1.9)",
    "string.find('hello', 'l', '4')",
    "string.find('a.b.c', '.', 1, true)",
    "string.find('a+b', '+', 1, true)",
    "string.find('a+b', 'a+b')",
    "string.find('hello', '(l)(l)')",
    "string.find('hello', '()ll()')",
    "string.find('aaa', 'a-', 2)",
    "string.find('a\\0b', '\\0', 1, true)",
    "string.find('a\\0bc', 'b\\0c')",
    "string.find('ab\\0cd', 'b%z')",
    "string.find('abc', 'x[')",
    // match: classes, sets, repetitions, anchors, balances, frontiers, back-references.
    "string.match('key = value', '(%w+)%s*=%s*(%w+)')",
    "string.match('  trim me  ', '^%s*(.-)%s*$')",
    "string.match('2024-01-15', '(%d+)-(%d+)-(%d+)')",
    "string.match('hello', '^el')",
    "string.match('hello', 'lo$')",
    "string.match('hel$lo', 'l$l')",
    "string.match('f(a(b)c)d', '%b()')",
    "string.match('f(a(b)c', '%b()')",
    "string.match('THE (quick) fox', '%f[%a]%a+', 5)",
    "string.match('abc123def', '%d+')",
    "string.match('abc123def', '%D+$')",
    "string.match('x = [[long]]', '%[%[(.-)%]%]')",
    "string.match('hello world', '[^%s]+$')",
    "string.match('a]b', '[]]')",
    "string.match('a-b', '[a-]+')",
    "string.match('x-z', '[%a-]+')",
    "string.match('ABCdef', '[A-Z]+')",
    "string.match('ABCdef', '[^A-Z]+')",
    "string.match('aaab', 'a-b')",
    "string.match('aaab', 'a*')",
    "string.match('xyz', 'a?x')",
    "string.match('abcabc', '(abc)%1')",
    "string.match('hello', '(h)(e)(l)(l)(o)')",
    "string.match('\\0a\\0', '%z(a)%z')",
    "string.match('hello', '.-(l+)(.*)')",
    "string.match('2^3', '%^(%d)')",
    "string.match('[test]', '^%[(.*)%]$')",
    "string.match(' \\t\\n x', '%s+()')",
    "string.match('f00d!', '%x+%p')",
    "string.match('Tab\\tEnd', '%c')",
    "string.match('aXb', '%l%u%l')",
    "string.match('ab', 'a%w\\0zzz')",
    // gsub: text, table and function replacements, counts and anchors.
    "string.gsub('hello world', 'o', '0')",
    "string.gsub('hello world', '(%w+)', '<%1>')",
    "string.gsub('hello world', '%w+', '%0 %0', 1)",
    "string.gsub('abc', '', '-')",
    "string.gsub('hello', 'l', {l = 'L'})",
    "string.gsub('$name is $age', '%$(%w+)', {name = 'Bob', age = 42})",
    "string.gsub('abc', '%w', function(c) return c:upper() .. '.' end)",
    "string.gsub('abc', '%w', function(c) if c == 'b' then return false end end)",
    "string.gsub('aaa', '^a', 'X')",
    "string.gsub('hello', 'l+', '%%')",
    "string.gsub('abc', 'b', 'x%')",
    "string.gsub('abc', 'b', '%q')",
    "string.gsub('abc', '()b()', '%1%2')",
    "string.gsub('abc', '.', 'x', 2.7)",
    "string.gsub('abc', '.', 'x', -1)",
    "string.gsub('Hello, World! 0x1F', '%p', '')",
    "string.gsub('AbC', '%L', '_')",
    "string.gsub('one two', '(%w+) (%w+)', '%2 %1')",
    // gmatch: captures, empty matches, a '^' that is a character there.
    "each('one two  three', '%a+')",
    "each('k1=v1, k2=v2', '(%w+)=(%w+)')",
    "each('abc', '')",
    "each('^a^a', '^a')",
    "each('THE (quick) fox', '%f[%a]%a+')",
    "each('a1b22c333', '%a(%d*)()')",
    // Errors, reported when the match reaches them.
    "string.find('a', '%')",
    "string.find('a', '[a')",
    "string.find('a', '[]')",
    "string.find('a', '%f')",
    "string.find('a', '%fa')",
    "string.find('a', '%b(')",
    "string.find('a', 'a)')",
    "string.find('a', '(a')",
    "string.find('abc', '%1')",
    "string.find('abc', '%0')",
    "string.match('a', string.rep('(', 33) .. 'a' .. string.rep(')', 33))",
    "string.gsub('abc', '(b)', '%2')",
    "string.gsub('abc', 'b', true)",
    "string.gsub('abc', 'b', function() return {} end)",
    "string.find({}, 'a')",
    // Building strings.
    "string.rep('ab', 3)",
    "string.rep('ab', 2.9)",
    "string.rep('x', 0)",
    "string.rep('x', -1)",
    "string.upper('aBc1\\0z')",
    "string.lower('AbC')",
    "string.reverse('abc\\0d')",
    "string.format('%q', 'a\"b\\\\c\\nd\\re\\0f')",
    "string.format('%5.2f|%q|%s|%d|%%', 3.14159, 'x\\0', 'y', 42)",
    "string.format('%-5q|%q', 'z', 12)",
    "string.format('%q %d', 'x')",
    "string.format('%d %q', 'x', 'y')",
    "string.format('%123q', 'x')",
    // Tables.
    "table.concat({1, 'a', 2.5}, ', ')",
    "table.concat({'a', 'b', 'c'}, '-', 2, 3)",
    "table.concat({}, 'x')",
    "table.concat({'a', 'b'}, 'x', 3, 1)",
    "table.concat({'a', {}})",
    "sorted({5, 3, 9, 1, 7, 2})",
    "sorted({'pear', 'apple', 'fig'}, function(a, b) return a > b end)",
    "sorted({1, 2}, 'x')",
    "(function() local t = {1, 2, 3} table.insert(t, 2, 'x') table.insert(t, 'y') return table.concat(t, ',') end)()",
    "(function() local t = {1, 2, 3} return table.remove(t, 1), table.remove(t), table.concat(t, ',') end)()",
    "(function() local t = {} return table.remove(t), table.remove(t, 5), #t end)()",
    "table.insert({}, 1, 2, 3)",
};

// Evaluates the same Lua expression in the sandbox and in a stock Lua state and compares the two
// answers as text. Both states get the same helper functions in SetUp, and both run the same chunk
// text, which leaves its answer in the global "result"; InStock and InSandbox fetch it from their
// own state. Comparing against a live library means that no expected value is written down, so a
// new case needs just another expression in the table. A second test checks that the sandbox's
// functions are not the library's own.
class ScriptLibraryOracleTest : public ScriptHostTest {
protected:
    void SetUp() override {
        ScriptHostTest::SetUp();
        stock = luaL_newstate();
        luaL_openlibs(stock);
        // Loading only compiles the helpers; the call after it defines them as globals. The chunk
        // name "test" is the default name that Run uses, so positions quoted in error messages
        // read the same in both states.
        ASSERT_EQ(luaL_loadbuffer(stock, kOracleHelpers, std::strlen(kOracleHelpers), "test"), 0);
        ASSERT_EQ(lua_pcall(stock, 0, 0, 0), 0);
        ASSERT_EQ(Run(kOracleHelpers), 0) << Log();
    }
    void TearDown() override {
        // The stock state belongs to this fixture alone and shares nothing with the host, so it
        // can be closed before the base class resets that.
        lua_close(stock);
        ScriptHostTest::TearDown();
    }

    // Wraps the expression so that a Lua error becomes part of the answer: pcall gives true and
    // the values, or false and the message. string.find('hello world', 'o w') ends as
    // "boolean:true|number:5|number:7". An expression must not answer with a table or a function,
    // because tostring would print its address, which differs between the states.
    static std::string Chunk(const char* expression) {
        return std::string("result = describe(pcall(function() return ") + expression + " end))";
    }
    std::string InStock(const char* expression) {
        const std::string chunk = Chunk(expression);
        // If loading fails the call is skipped; either way the message is on top of the stack. An
        // ordinary error in the expression does not come here, since the pcall inside the chunk
        // catches it, so this is for chunks that do not compile or fail outside that call.
        if (luaL_loadbuffer(stock, chunk.data(), chunk.size(), "test") != 0 || lua_pcall(stock, 0, 0, 0) != 0) {
            return std::string("chunk failed: ") + lua_tostring(stock, -1);
        }
        lua_getglobal(stock, "result");
        size_t length = 0;
        // The length is needed because answers can hold zero bytes, as with
        // string.upper('aBc1\0z'); a plain C string would end there. The text is copied before the
        // stack is cleared, since Lua guarantees the pointer only while the value is on it.
        const char* text = lua_tolstring(stock, -1, &length);
        std::string result(text, length);
        lua_settop(stock, 0);
        return result;
    }
    std::string InSandbox(const char* expression) {
        // Run uses the same chunk name as the stock side. The host gives back just a status, so
        // the reason for a failure is taken from the captured log, which holds every line logged
        // so far in the test.
        if (Run(Chunk(expression)) != 0) {
            return "chunk failed: " + Log();
        }
        // Gives "(none)" if the global is not a string, which then shows up as a difference from
        // the stock answer.
        return Text("result");
    }

    lua_State* stock = nullptr;
};

TEST_F(ScriptLibraryOracleTest, EveryCaseAnswersAsLuasOwnLibrary) {
    // All cases share the two states, so a case should leave no globals behind that a later one
    // could read; "result" itself is overwritten each time. EXPECT lets the loop go on after a
    // difference, and the expression in the message tells which case it was.
    for (const char* expression : kOracleCases) {
        EXPECT_EQ(InSandbox(expression), InStock(expression)) << expression;
    }
}

TEST_F(ScriptLibraryOracleTest, TheStockFunctionsAreOutOfReach) {
    // Comparing string.find with s.find shows that the method form on a string leads to the same
    // function as the table, so the string metatable offers no second way to another library.
    // gfind has to be the same function as gmatch, and dump has to be absent.
    ASSERT_EQ(Run("local s = ''\n"
                  "own = string.find == s.find and string.gfind == string.gmatch and string.dump == nil\n"
                  "      and getmetatable(s).__index == string"),
              0);
    lua_State* state = host->GetState();
    lua_getglobal(state, "own");
    EXPECT_TRUE(lua_toboolean(state, -1));
    lua_pop(state, 1);
    // The sandbox's functions are C functions of their own, not Lua's.
    for (const char* name : {"find", "match", "gmatch", "gfind", "gsub", "rep", "upper", "lower", "reverse"}) {
        lua_getglobal(state, "string");
        lua_getfield(state, -1, name);
        lua_getglobal(stock, "string");
        lua_getfield(stock, -1, name);
        // Compares the C function pointers behind the same name in both states. A name that is
        // missing in both gives two null pointers, which are equal and fail the check, so a
        // misspelt entry in the list would be noticed.
        EXPECT_NE(lua_tocfunction(state, -1), lua_tocfunction(stock, -1)) << name;
        // Each round pushes the string table and the function on both stacks; clearing them keeps
        // the stacks from growing with the list.
        lua_settop(state, 0);
        lua_settop(stock, 0);
    }
}

} // namespace
} // namespace scripttest
