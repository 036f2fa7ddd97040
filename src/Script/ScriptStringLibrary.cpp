// The sandbox's string library: Lua's own, without dump, and with our own functions wherever Lua's run
// long in C without a check: the pattern functions (CScriptPatternMatcher, bounded in depth and checked
// as they step), plain finds (checked between windows of the subject), and the functions that build long
// strings (rep, upper, lower, reverse, format's %q), which build in a scratch block the memory cap counts,
// checking as they go. Results are Lua 5.1's.
#include "Script/CScriptPatternMatcher.h"
#include "Script/CScriptScratch.h"
#include "Script/CScriptSandbox.h"
#include "Script/ScriptLibraries.h"

#include <lua.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace {

// A plain find looks for the first byte of what it seeks in windows of this many bytes.
constexpr size_t kPlainFindWindow = size_t{64} << 10;
// Long strings are built in pieces of this many bytes between two checks.
constexpr size_t kBuildPieceBytes = size_t{64} << 10;
// The characters that make a pattern more than plain text (Lua 5.1's list).
constexpr const char* kPatternSpecials = "^$*+?.([%-";

// A position counted from the end when negative; 0 when even that is before the start.
ptrdiff_t StringRelativePosition(ptrdiff_t position, size_t length) {
    if (position < 0) {
        position += static_cast<ptrdiff_t>(length) + 1;
    }
    return position >= 0 ? position : 0;
}

// --- Building long strings ---------------------------------------------------------------------------

// Pushes a string of that length whose bytes fill writes into a scratch block, piece by piece: fill(out,
// from, count) writes the result's bytes [from, from + count).
template <typename Fill> void StringPushBuilt(lua_State* state, lua_Number length, Fill fill) {
    CScriptSandbox::WorkMeter meter(state);
    CScriptScratch scratch(state, length);
    for (size_t from = 0; from < scratch.Size(); from += kBuildPieceBytes) {
        const size_t count = std::min(kBuildPieceBytes, scratch.Size() - from);
        fill(scratch.Data() + from, from, count);
        meter.Step(count);
    }
    scratch.Push(state);
}

// --- Patterns ----------------------------------------------------------------------------------------

// The first offset from `from` at which the needle stands in the subject, or npos; checked window by window.
size_t StringPlainFind(lua_State* state, std::string_view subject, std::string_view needle, size_t from) {
    if (needle.empty()) {
        return from;
    }
    if (needle.size() > subject.size() - from) {
        return std::string_view::npos;
    }
    CScriptSandbox::WorkMeter meter(state);
    const size_t last = subject.size() - needle.size();
    size_t position = from;
    while (position <= last) {
        const size_t windowEnd = std::min(last + 1, position + kPlainFindWindow);
        const void* first = std::memchr(subject.data() + position, needle[0], windowEnd - position);
        if (first == nullptr) {
            meter.Step((windowEnd - position) / 16 + 1);
            position = windowEnd;
            continue;
        }
        const auto candidate = static_cast<size_t>(static_cast<const char*>(first) - subject.data());
        meter.Step((candidate - position) / 16 + needle.size());
        if (std::memcmp(subject.data() + candidate + 1, needle.data() + 1, needle.size() - 1) == 0) {
            return candidate;
        }
        position = candidate + 1;
    }
    return std::string_view::npos;
}

// string.find and string.match (subject, pattern, init, plain).
int StringFindOrMatch(lua_State* state, bool find) {
    size_t length = 0;
    const char* subject = luaL_checklstring(state, 1, &length);
    size_t patternLength = 0;
    const char* pattern = luaL_checklstring(state, 2, &patternLength);
    const ptrdiff_t init =
        std::min(std::max<ptrdiff_t>(StringRelativePosition(ScriptIntegerArgument(state, 3, 1), length) - 1, 0),
                 static_cast<ptrdiff_t>(length));
    size_t start = static_cast<size_t>(init);
    // A pattern without special characters before its first zero byte is sought as plain text.
    if (find && (lua_toboolean(state, 4) != 0 || std::strpbrk(pattern, kPatternSpecials) == nullptr)) {
        const size_t found =
            StringPlainFind(state, std::string_view(subject, length), std::string_view(pattern, patternLength), start);
        if (found == std::string_view::npos) {
            lua_pushnil(state);
            return 1;
        }
        lua_pushinteger(state, static_cast<lua_Integer>(found + 1));
        lua_pushinteger(state, static_cast<lua_Integer>(found + patternLength));
        return 2;
    }
    std::string_view items(pattern, patternLength);
    const bool anchored = !items.empty() && items[0] == '^';
    if (anchored) {
        items.remove_prefix(1);
    }
    CScriptPatternMatcher matcher(state, std::string_view(subject, length), items);
    do {
        const size_t end = matcher.MatchAt(start);
        if (end != CScriptPatternMatcher::kNoMatch) {
            if (!find) {
                return matcher.PushCaptures(start, end, true);
            }
            lua_pushinteger(state, static_cast<lua_Integer>(start + 1));
            lua_pushinteger(state, static_cast<lua_Integer>(end));
            return matcher.PushCaptures(start, end, false) + 2;
        }
        matcher.Step();
    } while (start++ < length && !anchored);
    lua_pushnil(state);
    return 1;
}

int StringFind(lua_State* state) {
    return StringFindOrMatch(state, true);
}

int StringMatch(lua_State* state) {
    return StringFindOrMatch(state, false);
}

// The iterator gmatch returns: upvalues subject, pattern and the offset to go on from.
int StringGmatchNext(lua_State* state) {
    size_t length = 0;
    const char* subject = lua_tolstring(state, lua_upvalueindex(1), &length);
    size_t patternLength = 0;
    const char* pattern = lua_tolstring(state, lua_upvalueindex(2), &patternLength);
    const auto from = static_cast<size_t>(lua_tointeger(state, lua_upvalueindex(3)));
    // A '^' does not anchor here: it would stop the walk.
    CScriptPatternMatcher matcher(state, std::string_view(subject, length), std::string_view(pattern, patternLength));
    for (size_t start = from; start <= length; ++start) {
        const size_t end = matcher.MatchAt(start);
        if (end != CScriptPatternMatcher::kNoMatch) {
            // An empty match moves on by one, or the walk would stand still.
            lua_pushinteger(state, static_cast<lua_Integer>(end == start ? end + 1 : end));
            lua_replace(state, lua_upvalueindex(3));
            return matcher.PushCaptures(start, end, true);
        }
        matcher.Step();
    }
    return 0;
}

// string.gmatch (subject, pattern), also under its old name gfind.
int StringGmatch(lua_State* state) {
    luaL_checkstring(state, 1);
    luaL_checkstring(state, 2);
    lua_settop(state, 2);
    lua_pushinteger(state, 0);
    lua_pushcclosure(state, StringGmatchNext, 3);
    return 1;
}

// Adds a piece of text to the buffer; a long one goes in as a string of its own rather than byte by byte.
void StringAddText(lua_State* state, luaL_Buffer& buffer, const char* text, size_t length) {
    if (length < LUAL_BUFFERSIZE) {
        luaL_addlstring(&buffer, text, length);
        return;
    }
    lua_pushlstring(state, text, length);
    luaL_addvalue(&buffer);
}

// gsub's replacement of one match [start, end) by the text argument 3: "%0" is the match, "%1" to "%9"
// its captures, '%' before anything else that character.
void StringAddTextReplacement(lua_State* state, luaL_Buffer& buffer, CScriptPatternMatcher& matcher, const char* source,
                              size_t start, size_t end) {
    size_t length = 0;
    const char* text = lua_tolstring(state, 3, &length);
    for (size_t i = 0; i < length; ++i) {
        matcher.Step();
        if (text[i] != '%') {
            luaL_addchar(&buffer, text[i]);
            continue;
        }
        ++i;
        // A '%' at the end takes the zero byte that ends every Lua string.
        const char escaped = i < length ? text[i] : '\0';
        if (std::isdigit(static_cast<unsigned char>(escaped)) == 0) {
            luaL_addchar(&buffer, escaped);
        } else if (escaped == '0') {
            StringAddText(state, buffer, source + start, end - start);
        } else {
            matcher.PushCapture(escaped - '1', start, end);
            luaL_addvalue(&buffer);
        }
    }
}

// gsub's replacement of one match by a string, the answer of a function or a table's value for the first
// capture; nil or false keeps the match.
void StringAddReplacement(lua_State* state, luaL_Buffer& buffer, CScriptPatternMatcher& matcher, const char* source,
                          size_t start, size_t end) {
    switch (lua_type(state, 3)) {
    case LUA_TFUNCTION: {
        lua_pushvalue(state, 3);
        const int count = matcher.PushCaptures(start, end, true);
        lua_call(state, count, 1);
        break;
    }
    case LUA_TTABLE:
        matcher.PushCapture(0, start, end);
        lua_gettable(state, 3);
        break;
    default:
        StringAddTextReplacement(state, buffer, matcher, source, start, end);
        return;
    }
    if (lua_toboolean(state, -1) == 0) {
        lua_pop(state, 1);
        lua_pushlstring(state, source + start, end - start);
    } else if (lua_isstring(state, -1) == 0) {
        luaL_error(state, "invalid replacement value (a %s)", luaL_typename(state, -1));
    }
    luaL_addvalue(&buffer);
}

// string.gsub (subject, pattern, replacement, most): the subject with up to `most` matches replaced, and
// the number of replacements.
int StringGsub(lua_State* state) {
    size_t length = 0;
    const char* source = luaL_checklstring(state, 1, &length);
    size_t patternLength = 0;
    const char* pattern = luaL_checklstring(state, 2, &patternLength);
    const int replacementType = lua_type(state, 3);
    const ptrdiff_t most = ScriptIntegerArgument(state, 4, static_cast<ptrdiff_t>(length) + 1);
    luaL_argcheck(state,
                  replacementType == LUA_TNUMBER || replacementType == LUA_TSTRING ||
                      replacementType == LUA_TFUNCTION || replacementType == LUA_TTABLE,
                  3, "string/function/table expected");
    std::string_view items(pattern, patternLength);
    const bool anchored = !items.empty() && items[0] == '^';
    if (anchored) {
        items.remove_prefix(1);
    }
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    CScriptPatternMatcher matcher(state, std::string_view(source, length), items);
    size_t position = 0;
    ptrdiff_t count = 0;
    while (count < most) {
        const size_t end = matcher.MatchAt(position);
        if (end != CScriptPatternMatcher::kNoMatch) {
            ++count;
            StringAddReplacement(state, buffer, matcher, source, position, end);
        }
        if (end != CScriptPatternMatcher::kNoMatch && end > position) {
            position = end;
        } else if (position < length) {
            luaL_addchar(&buffer, source[position++]);
        } else {
            break;
        }
        if (anchored) {
            break;
        }
        matcher.Step();
    }
    StringAddText(state, buffer, source + position, length - position);
    luaL_pushresult(&buffer);
    lua_pushinteger(state, static_cast<lua_Integer>(count));
    return 2;
}

// --- Building --------------------------------------------------------------------------------------

// string.rep (text, count): the text count times; an empty text or a count below 1 gives "" at once, and
// a result past the memory cap is refused before any of it is built.
int StringRep(lua_State* state) {
    size_t length = 0;
    const char* text = luaL_checklstring(state, 1, &length);
    const lua_Number count = std::floor(luaL_checknumber(state, 2));
    if (length == 0 || !(count >= 1.0)) {
        lua_pushliteral(state, "");
        return 1;
    }
    StringPushBuilt(state, count * static_cast<lua_Number>(length),
                    [text, length](char* out, size_t from, size_t bytes) {
                        size_t offset = from % length;
                        for (size_t i = 0; i < bytes; offset = 0) {
                            const size_t run = std::min(length - offset, bytes - i);
                            std::memcpy(out + i, text + offset, run);
                            i += run;
                        }
                    });
    return 1;
}

// string.upper, string.lower and string.reverse (text).
template <int (*Convert)(int)> int StringConvertCase(lua_State* state) {
    size_t length = 0;
    const char* text = luaL_checklstring(state, 1, &length);
    StringPushBuilt(state, static_cast<lua_Number>(length), [text](char* out, size_t from, size_t bytes) {
        for (size_t i = 0; i < bytes; ++i) {
            out[i] = static_cast<char>(Convert(static_cast<unsigned char>(text[from + i])));
        }
    });
    return 1;
}

int StringReverse(lua_State* state) {
    size_t length = 0;
    const char* text = luaL_checklstring(state, 1, &length);
    StringPushBuilt(state, static_cast<lua_Number>(length), [text, length](char* out, size_t from, size_t bytes) {
        for (size_t i = 0; i < bytes; ++i) {
            out[i] = text[length - 1 - (from + i)];
        }
    });
    return 1;
}

// The length of the text written as %q writes it.
size_t StringQuotedLength(lua_State* state, std::string_view text) {
    CScriptSandbox::WorkMeter meter(state);
    size_t length = 2;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        length += c == '"' || c == '\\' || c == '\n' || c == '\r' ? 2 : (c == '\0' ? 4 : 1);
        meter.Step();
    }
    return length;
}

// Pushes the text as %q writes it: in double quotes, with '"', '\' and new lines escaped by a '\', "\r" for
// a carriage return and "\000" for a zero byte.
void StringPushQuoted(lua_State* state, std::string_view text) {
    CScriptScratch scratch(state, static_cast<lua_Number>(StringQuotedLength(state, text)));
    CScriptSandbox::WorkMeter meter(state);
    char* out = scratch.Data();
    *out++ = '"';
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\\' || c == '\n') {
            *out++ = '\\';
            *out++ = c;
        } else if (c == '\r') {
            *out++ = '\\';
            *out++ = 'r';
        } else if (c == '\0') {
            std::memcpy(out, "\\000", 4);
            out += 4;
        } else {
            *out++ = c;
        }
        meter.Step();
    }
    *out = '"';
    scratch.Push(state);
}

// The length of the conversion at the start of the text (after its '%'): flags, a width and a precision of
// at most two digits each, and the conversion letter; 0 when Lua's format would refuse it.
size_t StringConversionLength(std::string_view conversion) {
    size_t i = 0;
    while (i < conversion.size() && conversion[i] != '\0' && std::strchr("-+ #0", conversion[i]) != nullptr) {
        ++i;
    }
    if (i > 5) {
        return 0;
    }
    const auto skipDigits = [&conversion, &i] {
        for (int digits = 0;
             digits < 2 && i < conversion.size() && std::isdigit(static_cast<unsigned char>(conversion[i])); ++digits) {
            ++i;
        }
    };
    skipDigits();
    if (i < conversion.size() && conversion[i] == '.') {
        ++i;
        skipDigits();
    }
    if (i >= conversion.size() || std::isdigit(static_cast<unsigned char>(conversion[i])) != 0) {
        return 0;
    }
    return i + 1;
}

// string.format (format, ...): Lua's own (upvalue 1, called as this function, so that its messages name
// it), after each %q has been written by us (it walks its
// text byte by byte in C) and handed to Lua's as a %s of the quoted text. Up to the first conversion Lua's
// would refuse, that is; from there on the format goes as it is, for Lua's to answer as it does.
int StringFormat(lua_State* state) {
    size_t formatLength = 0;
    const char* format = luaL_checklstring(state, 1, &formatLength);
    const std::string_view text(format, formatLength);
    std::string rewritten;
    bool quoted = false;
    int argument = 1;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            rewritten += text[i++];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            rewritten += "%%";
            i += 2;
            continue;
        }
        const size_t length = StringConversionLength(text.substr(i + 1));
        ++argument;
        const int type = lua_type(state, argument);
        if (length == 0 || (text[i + length] == 'q' && type != LUA_TSTRING && type != LUA_TNUMBER)) {
            break;
        }
        if (text[i + length] == 'q') {
            size_t argumentLength = 0;
            const char* value = lua_tolstring(state, argument, &argumentLength);
            StringPushQuoted(state, std::string_view(value, argumentLength));
            lua_replace(state, argument);
            rewritten += "%s";
            quoted = true;
        } else {
            rewritten.append(text, i, length + 1);
        }
        i += length + 1;
    }
    if (quoted) {
        rewritten.append(text.substr(std::min(i, text.size())));
        lua_pushlstring(state, rewritten.data(), rewritten.size());
        lua_replace(state, 1);
    }
    return lua_tocfunction(state, lua_upvalueindex(1))(state);
}

int StringUpperByte(int c) {
    return std::toupper(c);
}

int StringLowerByte(int c) {
    return std::tolower(c);
}

int StringUpper(lua_State* state) {
    return StringConvertCase<StringUpperByte>(state);
}

int StringLower(lua_State* state) {
    return StringConvertCase<StringLowerByte>(state);
}

} // namespace

void OpenScriptStringLibrary(lua_State* state) {
    OpenLuaLibrary(state, luaopen_string, LUA_STRLIBNAME);
    lua_getglobal(state, LUA_STRLIBNAME);
    lua_pushnil(state);
    lua_setfield(state, -2, "dump");
    const luaL_Reg own[] = {
        {"find", StringFind}, {"match", StringMatch}, {"gmatch", StringGmatch}, {"gsub", StringGsub},
        {"rep", StringRep},   {"upper", StringUpper}, {"lower", StringLower},   {"reverse", StringReverse},
    };
    for (const luaL_Reg& function : own) {
        lua_pushcfunction(state, function.func);
        lua_setfield(state, -2, function.name);
    }
    // The old name is the same function.
    lua_getfield(state, -1, "gmatch");
    lua_setfield(state, -2, "gfind");
    ReplaceLuaFunction(state, "format", StringFormat);
    lua_pop(state, 1);
}
