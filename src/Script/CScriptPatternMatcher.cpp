/*
 * Matches a Lua pattern against a subject by recursive backtracking over two offsets, s in the
 * subject and p in the pattern. MatchAt resets the shared capture and depth counters and enters
 * Match, which walks plain items in a loop and recurses through the helpers wherever a choice may
 * have to be undone. Each helper matches its own item and then calls Match for the whole rest of
 * the pattern, so a returned offset is the end of the complete match. A helper whose rest fails
 * puts the capture state back before answering kNoMatch. PushCaptures and PushCapture read that
 * state afterwards, so they belong after a successful MatchAt and before the next one.
 */
#include "Script/CScriptPatternMatcher.h"

#include <lua.hpp>

#include <cctype>
#include <cstring>

namespace {

// Match keeps the depth of its own recursion: one level per call, given back as it returns.
class SPatternDepthLevel {
public:
    // Entering the 201st nested Match raises. That level is not given back, since a constructor
    // that raises has no destructor run; MatchAt's reset of the depth makes up for it.
    SPatternDepthLevel(lua_State* state, int& depth) : m_depth(depth) {
        if (++m_depth > CScriptPatternMatcher::kMaxDepth) {
            luaL_error(state, "pattern too complex");
        }
    }
    ~SPatternDepthLevel() { --m_depth; }
    SPatternDepthLevel(const SPatternDepthLevel&) = delete;
    SPatternDepthLevel& operator=(const SPatternDepthLevel&) = delete;

private:
    int& m_depth;
};

} // namespace

// Cuts the pattern at its first zero byte: "ab\0c" becomes "ab". Without one, find gives npos and
// substr keeps everything. Both texts are views, so the caller's strings must outlive the matcher.
CScriptPatternMatcher::CScriptPatternMatcher(lua_State* state, std::string_view subject, std::string_view pattern)
    : m_state(state), m_subject(subject), m_pattern(pattern.substr(0, pattern.find('\0'))), m_meter(state) {}

// The start may equal the subject's size, where an empty match is still possible, but must not
// exceed it: the helpers index and subtract on the rule that s stays within the size.
size_t CScriptPatternMatcher::MatchAt(size_t start) {
    // Resetting the level is enough to drop old captures, as opening one writes both of its
    // fields.
    m_level = 0;
    m_depth = 0;
    return Match(start, 0);
}

size_t CScriptPatternMatcher::Match(size_t s, size_t p) {
    // Plain characters loop within one level, so a long literal costs no depth; captures and
    // repetitions take a level for each nested call.
    const SPatternDepthLevel level(m_state, m_depth);
    for (;;) {
        m_meter.Step();
        if (p >= m_pattern.size()) {
            return s;
        }
        switch (m_pattern[p]) {
        case '(':
            // At gives 0 past the end, so a pattern ending in '(' opens a capture that never
            // closes; the match succeeds and PushCapture raises for it.
            return At(p + 1) == ')' ? MatchOpenCapture(s, p + 2, kPosition) : MatchOpenCapture(s, p + 1, kUnfinished);
        case ')':
            return MatchCloseCapture(s, p + 1);
        case '$':
            // Only the last character of the pattern anchors; elsewhere '$' is a character.
            if (p + 1 == m_pattern.size()) {
                return s == m_subject.size() ? s : kNoMatch;
            }
            break;
        case '%':
            if (At(p + 1) == 'b') {
                s = MatchBalance(s, p + 2);
                if (s == kNoMatch) {
                    return kNoMatch;
                }
                // Skips the four characters of the item: '%', 'b' and the two delimiters.
                p += 4;
                continue;
            }
            if (At(p + 1) == 'f') {
                p += 2;
                if (At(p) != '[') {
                    luaL_error(m_state, "missing '[' after '%%f' in pattern");
                }
                const size_t setEnd = ClassEnd(p);
                // Outside the subject the character is the zero byte.
                const auto previous = static_cast<unsigned char>(s == 0 ? '\0' : m_subject[s - 1]);
                const auto current = static_cast<unsigned char>(s < m_subject.size() ? m_subject[s] : '\0');
                // A frontier consumes no subject text: "%f[%a]" holds at offset 4 of "the cat",
                // between the space and the 'c'. The set's end is passed as the offset of its ']',
                // hence setEnd - 1.
                if (SetMatches(previous, p, setEnd - 1) || !SetMatches(current, p, setEnd - 1)) {
                    return kNoMatch;
                }
                p = setEnd;
                continue;
            }
            if (std::isdigit(static_cast<unsigned char>(At(p + 1))) != 0) {
                s = MatchBackReference(s, At(p + 1));
                if (s == kNoMatch) {
                    return kNoMatch;
                }
                p += 2;
                continue;
            }
            break;
        default:
            break;
        }

        // A single-character class, perhaps followed by a repetition.
        const size_t itemEnd = ClassEnd(p);
        // At the subject's end this is false without reading a character, yet '?', '*' and '-' can
        // still go on with zero repetitions.
        const bool matches = s < m_subject.size() && ClassMatches(static_cast<unsigned char>(m_subject[s]), p, itemEnd);
        switch (At(itemEnd)) {
        case '?':
            if (matches) {
                // Tries with the character first; when the rest fails, the loop goes on without it
                // at the same s.
                const size_t end = Match(s + 1, itemEnd + 1);
                if (end != kNoMatch) {
                    return end;
                }
            }
            p = itemEnd + 1;
            continue;
        case '*':
            return MatchGreedy(s, p, itemEnd);
        case '+':
            // The first repetition is taken here, so the greedy walk may then fall back to zero
            // further ones.
            return matches ? MatchGreedy(s + 1, p, itemEnd) : kNoMatch;
        case '-':
            return MatchLazy(s, p, itemEnd);
        default:
            if (!matches) {
                return kNoMatch;
            }
            ++s;
            p = itemEnd;
            continue;
        }
    }
}

// Counts the longest run first, then gives back one repetition at a time. With "a*ab" on "aaab"
// the count starts at 3, the rest "ab" fails at offset 3, and with 2 it matches and ends at 4.
size_t CScriptPatternMatcher::MatchGreedy(size_t s, size_t item, size_t itemEnd) {
    size_t count = 0;
    while (s + count < m_subject.size() &&
           ClassMatches(static_cast<unsigned char>(m_subject[s + count]), item, itemEnd)) {
        ++count;
        m_meter.Step();
    }
    for (;;) {
        const size_t end = Match(s + count, itemEnd + 1);
        if (end != kNoMatch || count == 0) {
            return end;
        }
        --count;
    }
}

// Tries the rest before taking each repetition. "a-b" on "aab" fails at offsets 0 and 1, then
// finds the 'b' at 2 and ends at 3.
size_t CScriptPatternMatcher::MatchLazy(size_t s, size_t item, size_t itemEnd) {
    for (;;) {
        const size_t end = Match(s, itemEnd + 1);
        if (end != kNoMatch) {
            return end;
        }
        if (s >= m_subject.size() || !ClassMatches(static_cast<unsigned char>(m_subject[s]), item, itemEnd)) {
            return kNoMatch;
        }
        ++s;
    }
}

size_t CScriptPatternMatcher::MatchOpenCapture(size_t s, size_t p, ptrdiff_t kind) {
    // luaL_error does not return, which keeps the writes below inside the array.
    if (m_level >= kMaxCaptures) {
        luaL_error(m_state, "too many captures");
    }
    m_captures[m_level].start = s;
    m_captures[m_level].length = kind;
    ++m_level;
    const size_t end = Match(s, p);
    if (end == kNoMatch) {
        // Deeper captures have already taken themselves back, so one step down restores the level
        // found on entry.
        --m_level;
    }
    return end;
}

size_t CScriptPatternMatcher::MatchCloseCapture(size_t s, size_t p) {
    // Closes the innermost capture still open, passing over finished and position ones. "((a)b)"
    // on "ab" closes capture 1 with length 1, then capture 0 with length 2.
    int open = m_level - 1;
    while (open >= 0 && m_captures[open].length != kUnfinished) {
        --open;
    }
    if (open < 0) {
        luaL_error(m_state, "invalid pattern capture");
    }
    m_captures[open].length = static_cast<ptrdiff_t>(s - m_captures[open].start);
    const size_t end = Match(s, p);
    if (end == kNoMatch) {
        // Opens the capture again, so that another try by an earlier item can close it at a
        // different offset.
        m_captures[open].length = kUnfinished;
    }
    return end;
}

size_t CScriptPatternMatcher::MatchBalance(size_t s, size_t p) {
    if (p + 1 >= m_pattern.size()) {
        luaL_error(m_state, "unbalanced pattern");
    }
    const char open = m_pattern[p];
    const char close = m_pattern[p + 1];
    if (s >= m_subject.size() || m_subject[s] != open) {
        return kNoMatch;
    }
    int depth = 1;
    for (size_t i = s + 1; i < m_subject.size(); ++i) {
        m_meter.Step();
        // The closing character is tested first, so equal delimiters work: the second one ends the
        // balance instead of nesting deeper.
        if (m_subject[i] == close) {
            if (--depth == 0) {
                return i + 1;
            }
        } else if (m_subject[i] == open) {
            ++depth;
        }
    }
    return kNoMatch;
}

size_t CScriptPatternMatcher::MatchBackReference(size_t s, char digit) {
    const int index = digit - '1';
    // "%0" gives index -1 and raises here, as does a reference to a capture not yet opened or
    // still open.
    if (index < 0 || index >= m_level || m_captures[index].length == kUnfinished) {
        luaL_error(m_state, "invalid capture index");
    }
    // A position capture has no text: it never matches again.
    const ptrdiff_t length = m_captures[index].length;
    if (length < 0 || m_subject.size() - s < static_cast<size_t>(length)) {
        return kNoMatch;
    }
    // Charges the whole length before comparing, since one back-reference may compare a long text.
    m_meter.Step(static_cast<size_t>(length));
    if (m_subject.compare(s, static_cast<size_t>(length),
                          m_subject.substr(m_captures[index].start, static_cast<size_t>(length))) != 0) {
        return kNoMatch;
    }
    return s + static_cast<size_t>(length);
}

// Checks the item's form before ClassMatches or SetMatches reads it, so those can index the
// character after a '%' without a test of their own.
size_t CScriptPatternMatcher::ClassEnd(size_t p) const {
    const char first = m_pattern[p++];
    if (first == '%') {
        if (p >= m_pattern.size()) {
            luaL_error(m_state, "malformed pattern (ends with '%%')");
        }
        return p + 1;
    }
    if (first == '[') {
        if (At(p) == '^') {
            ++p;
        }
        // The set's first character stands for itself, even a ']'; an escape takes the next one with it.
        do {
            if (p >= m_pattern.size()) {
                luaL_error(m_state, "malformed pattern (missing ']')");
            }
            // The character is consumed before the loop looks for ']', so in "[]]" the first ']'
            // is a member and the second ends the set.
            if (m_pattern[p++] == '%' && p < m_pattern.size()) {
                ++p;
            }
        } while (At(p) != ']');
        return p + 1;
    }
    return p;
}

bool CScriptPatternMatcher::ClassMatches(unsigned char c, size_t p, size_t end) const {
    switch (m_pattern[p]) {
    case '.':
        return true;
    case '%':
        return ClassLetterMatches(c, static_cast<unsigned char>(m_pattern[p + 1]));
    case '[':
        return SetMatches(c, p, end - 1);
    default:
        return static_cast<unsigned char>(m_pattern[p]) == c;
    }
}

bool CScriptPatternMatcher::SetMatches(unsigned char c, size_t p, size_t end) const {
    size_t i = p + 1;
    const bool complement = At(i) == '^';
    if (complement) {
        ++i;
    }
    for (; i < end; ++i) {
        const auto member = static_cast<unsigned char>(m_pattern[i]);
        if (member == '%') {
            ++i;
            if (ClassLetterMatches(c, static_cast<unsigned char>(m_pattern[i]))) {
                return !complement;
            }
        } else if (i + 2 < end && m_pattern[i + 1] == '-') {
            const auto last = static_cast<unsigned char>(m_pattern[i + 2]);
            i += 2;
            if (member <= c && c <= last) {
                return !complement;
            }
        } else if (member == c) {
            return !complement;
        }
    }
    return complement;
}

// The character comes as unsigned char because the <cctype> tests are undefined for negative
// values other than EOF. For "%D" and '7' the digit test is true, and the upper-case letter turns
// it into false.
bool CScriptPatternMatcher::ClassLetterMatches(unsigned char c, unsigned char letter) {
    bool inClass = false;
    switch (std::tolower(letter)) {
    case 'a':
        inClass = std::isalpha(c) != 0;
        break;
    case 'c':
        inClass = std::iscntrl(c) != 0;
        break;
    case 'd':
        inClass = std::isdigit(c) != 0;
        break;
    case 'l':
        inClass = std::islower(c) != 0;
        break;
    case 'p':
        inClass = std::ispunct(c) != 0;
        break;
    case 's':
        inClass = std::isspace(c) != 0;
        break;
    case 'u':
        inClass = std::isupper(c) != 0;
        break;
    case 'w':
        inClass = std::isalnum(c) != 0;
        break;
    case 'x':
        inClass = std::isxdigit(c) != 0;
        break;
    case 'z':
        inClass = c == 0;
        break;
    default:
        // Any other character after '%' stands for itself.
        return letter == c;
    }
    // An upper-case letter names the complement.
    return std::islower(letter) != 0 ? inClass : !inClass;
}

int CScriptPatternMatcher::PushCaptures(size_t start, size_t end, bool wholeWhenNone) {
    // Without captures this is 1 for the whole match, or 0 when the caller did not ask for it.
    const int count = m_level == 0 && wholeWhenNone ? 1 : m_level;
    luaL_checkstack(m_state, count, "too many captures");
    for (int i = 0; i < count; ++i) {
        PushCapture(i, start, end);
    }
    return count;
}

void CScriptPatternMatcher::PushCapture(int index, size_t start, size_t end) {
    // The offsets start and end serve only this whole-match case; real captures carry their own.
    if (index >= m_level) {
        if (index != 0) {
            luaL_error(m_state, "invalid capture index");
        }
        lua_pushlstring(m_state, m_subject.data() + start, end - start);
        return;
    }
    const SCapture& capture = m_captures[index];
    if (capture.length == kUnfinished) {
        luaL_error(m_state, "unfinished capture");
    }
    if (capture.length == kPosition) {
        // Lua positions count from 1, so offset 2 is pushed as 3.
        lua_pushinteger(m_state, static_cast<lua_Integer>(capture.start + 1));
        return;
    }
    lua_pushlstring(m_state, m_subject.data() + capture.start, static_cast<size_t>(capture.length));
}
