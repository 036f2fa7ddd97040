#pragma once

#include "Script/CScriptSandbox.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

struct lua_State;

// Lua 5.1's patterns, matched for the sandbox's string.find, match, gmatch and gsub with the results,
// captures and error messages of Lua's own matcher, but bounded: backtracking recurses at most
// kMaxDepth levels deep (deeper is the script error "pattern too complex", as later Lua versions answer),
// and every step counts on a WorkMeter that checks the call's limits, so neither a long pattern nor a
// backtracking one can overflow the C stack or hold the game thread past the time limit.
//
// The pattern language: single-character classes ('.', a character, %a %c %d %l %p %s %u %w %x %z and
// their upper-case complements, %x for any other x, and sets [...] with ranges and '^'), each optionally
// followed by '*', '+', '-' or '?'; captures '(...)' and position captures '()'; %1-%9 back-references;
// %bxy balances; %f[set] frontiers; '$' at the end anchors. The pattern ends at its first zero byte, as in
// Lua 5.1. A malformed part is reported when the match reaches it, as Lua 5.1 does.
//
// Errors (malformed patterns, too many captures) are raised as Lua errors in the state.
class CScriptPatternMatcher {
public:
    static constexpr int kMaxCaptures = 32;
    static constexpr int kMaxDepth = 200;
    static constexpr size_t kNoMatch = static_cast<size_t>(-1);

    // The pattern is given without a leading '^' that the caller takes as an anchor.
    CScriptPatternMatcher(lua_State* state, std::string_view subject, std::string_view pattern);

    // Tries the pattern at that offset of the subject: the offset where the match ends, or kNoMatch.
    // The captures of a match stay until the next try.
    size_t MatchAt(size_t start);
    // Counts one step of the caller's own walk (a start position tried).
    void Step() { m_meter.Step(); }

    // Pushes the captures of the last match onto the state (the whole match, from start to end, when the
    // pattern has none and wholeWhenNone is set); their number.
    int PushCaptures(size_t start, size_t end, bool wholeWhenNone);
    // Pushes capture i (0-based) of the last match; capture 0 of a pattern without captures is the whole
    // match. A position capture is a number.
    void PushCapture(int index, size_t start, size_t end);

private:
    // A capture's length while it is open, and the length that marks a position capture.
    static constexpr ptrdiff_t kUnfinished = -1;
    static constexpr ptrdiff_t kPosition = -2;
    struct SCapture {
        size_t start = 0;
        ptrdiff_t length = kUnfinished;
    };

    // Matches the pattern from its offset p against the subject from offset s; the end or kNoMatch.
    size_t Match(size_t s, size_t p);
    // The rest of the pattern after an item that may repeat: as many repetitions as can be (then fewer),
    // or as few as can be (then more).
    size_t MatchGreedy(size_t s, size_t item, size_t itemEnd);
    size_t MatchLazy(size_t s, size_t item, size_t itemEnd);
    size_t MatchOpenCapture(size_t s, size_t p, ptrdiff_t kind);
    size_t MatchCloseCapture(size_t s, size_t p);
    // %bxy at the pattern offset of 'x'.
    size_t MatchBalance(size_t s, size_t p);
    // %1-%9: the text of that capture again.
    size_t MatchBackReference(size_t s, char digit);

    // The offset just after the single-character class that starts at p (raising for a malformed one).
    size_t ClassEnd(size_t p) const;
    // Whether the character is in the class that spans [p, end) of the pattern.
    bool ClassMatches(unsigned char c, size_t p, size_t end) const;
    // Whether the character is in the set "[...]" that spans [p, end) of the pattern (end at its ']').
    bool SetMatches(unsigned char c, size_t p, size_t end) const;
    static bool ClassLetterMatches(unsigned char c, unsigned char letter);
    // The pattern's character at p; 0 at its end.
    char At(size_t p) const { return p < m_pattern.size() ? m_pattern[p] : '\0'; }

    lua_State* m_state;
    std::string_view m_subject;
    std::string_view m_pattern;
    CScriptSandbox::WorkMeter m_meter;
    int m_depth = 0;
    int m_level = 0;
    SCapture m_captures[kMaxCaptures];
};
