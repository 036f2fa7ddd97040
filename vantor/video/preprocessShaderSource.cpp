/*
 * Scans GLSL text for calls of one macro and records, for each call, the stretch of source it
 * covers and the #define text that takes its place. preprocessShaderMacros finds the macro name
 * and hands the position behind it to a CMacroCallParser, whose parse must have succeeded before
 * its end and replacement are used. Allocation, messages and storing go through plain functions
 * given by the caller; preprocessShaderSource plugs in the process-buffer heap, the log and a
 * segment list. Segments point into the source text, so that text has to stay alive and unchanged
 * until apply has run.
 */
#include "vantor/video/preprocessShaderSource.h"

#include "vantor/memory/ProcessBuffer.h"
#include "vantor/os/Printer.h"

#include <cstring>

namespace vantor::video {

namespace {

constexpr char kMacro[] = "VANTOR_UNIFORM_PROPERTIES";
// Leaves out the terminating zero that sizeof counts, so a full match is 25 characters.
constexpr std::size_t kMacroLength = sizeof(kMacro) - 1;

constexpr const char* kEndOfFile = "unexpected end-of-file when parsing macro arguments";
constexpr const char* kMissingParenthesis = "missing '(' after macro identifier";

// C-locale classes, independent of the process locale.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isIdentifierChar(char c) {
    return isLetter(c) || isDigit(c) || c == '_';
}

// A piece of the source given by pointer and length; it is not zero-terminated. A null start means
// the property was not given, which is what buildReplacement tests.
struct SText {
    const char* start = nullptr;
    std::size_t length = 0;
};

// Found means the separator was consumed. The other two leave the position where it is, Failed
// after a message and Silent without one; parse gives up on both.
enum class EExpect { Found, Failed, Silent };

// One macro call being parsed; every failure has already been reported when a step answers false.
class CMacroCallParser {
public:
    CMacroCallParser(const char* position, ShaderMacroErrorHandler error) : m_p(position), m_error(error) {}

    bool parse() {
        skipSpace();
        if (expect('(') != EExpect::Found) {
            return false;
        }
        skipSpace();
        if (!readIdentifier(m_name)) {
            return false;
        }
        skipSpace();
        if (expect(',') != EExpect::Found) {
            return false;
        }
        skipSpace();
        // The first property has to be opened by '(' and each later one by ','. The loop ends when
        // a ')' stands directly behind a value.
        for (bool first = true;; first = false) {
            if (!readProperty(first)) {
                return false;
            }
            if (*m_p == ')') {
                ++m_p;
                break;
            }
        }
        // Anything may stand between the property list and the call's own ')'.
        while (*m_p != ')') {
            if (*m_p == '\0') {
                return fail("missing closing ')'");
            }
            ++m_p;
        }
        // Steps over the call's own ')' so that end() is the first character that stays in the
        // source.
        ++m_p;
        return true;
    }

    // Meaningful only after parse answered true; the scan resumes here.
    const char* end() const { return m_p; }

    // The definition that replaces the call, in a block of the allocator.
    char* buildReplacement(ShaderTextAllocator allocate, void* context) const {
        // The name appears twice; the 22 are "#define " (8), a space (1), the marker (12) and the
        // terminating zero (1). The call (name, (semantic = Diffuse, texcoord = TexCoord0, id =
        // 2)) needs 30 + 11 + 12 + 4 = 57 bytes. The sum must match the pieces written below
        // exactly, since put checks no bounds.
        std::size_t size = 2 * m_name.length + 22;
        if (m_semantic.start != nullptr) {
            size += 4 + m_semantic.length;
        }
        if (m_texcoord.start != nullptr) {
            size += 3 + m_texcoord.length;
        }
        if (m_id.start != nullptr) {
            size += 3 + m_id.length;
        }
        char* text = allocate(static_cast<uint32_t>(size), context);
        if (text == nullptr) {
            return nullptr;
        }
        char* out = text;
        const auto put = [&out](const char* part, std::size_t length) {
            std::memcpy(out, part, length);
            out += length;
        };
        put("#define ", 8);
        put(m_name.start, m_name.length);
        put(" ", 1);
        put(m_name.start, m_name.length);
        put("_vantorprops", 12);
        // The order sem, tc, id is fixed whatever order the call used, because
        // parseParameterProperties accepts the keys in this order only.
        if (m_semantic.start != nullptr) {
            put("_sem", 4);
            put(m_semantic.start, m_semantic.length);
        }
        if (m_texcoord.start != nullptr) {
            put("_tc", 3);
            put(m_texcoord.start, m_texcoord.length);
        }
        if (m_id.start != nullptr) {
            put("_id", 3);
            put(m_id.start, m_id.length);
        }
        *out = '\0';
        return text;
    }

private:
    bool fail(const char* message) {
        m_error(message);
        return false;
    }

    void skipSpace() {
        while (isSpace(*m_p)) {
            ++m_p;
        }
    }

    // A ')' where a separator was expected ends the call without a message (an empty property list).
    EExpect expect(char separator) {
        if (*m_p == separator) {
            ++m_p;
            return EExpect::Found;
        }
        if (*m_p == ')') {
            return EExpect::Silent;
        }
        fail(*m_p == '\0' ? kEndOfFile : kMissingParenthesis);
        return EExpect::Failed;
    }

    bool readIdentifier(SText& out) {
        if (*m_p == '\0') {
            return fail(kEndOfFile);
        }
        if (!isLetter(*m_p) && *m_p != '_') {
            return fail("invalid identifier");
        }
        out.start = m_p;
        while (isIdentifierChar(*m_p)) {
            ++m_p;
        }
        out.length = static_cast<std::size_t>(m_p - out.start);
        return true;
    }

    bool readInteger(SText& out) {
        if (*m_p == '\0') {
            return fail(kEndOfFile);
        }
        // The first digit must be 1 to 9, so a number never starts with a zero.
        if (*m_p < '1' || *m_p > '9') {
            return fail("integer parsing error");
        }
        out.start = m_p;
        while (isDigit(*m_p)) {
            ++m_p;
        }
        out.length = static_cast<std::size_t>(m_p - out.start);
        return true;
    }

    bool matchKey(const char* key) {
        const std::size_t length = std::strlen(key);
        // The character behind the key is read only after a full match, so it lies within the text
        // or is its terminating zero. Testing it keeps "identity" from passing as "id". On false
        // the position has not moved, so the next key can be tried at the same place.
        if (std::strncmp(m_p, key, length) != 0 || isIdentifierChar(m_p[length])) {
            return false;
        }
        m_p += length;
        return true;
    }

    // "(" or "," then key = value. A ')' in place of the separator is reported and the key is read there, which
    // then fails as well.
    bool readProperty(bool first) {
        skipSpace();
        const char separator = first ? '(' : ',';
        if (*m_p == separator) {
            ++m_p;
        } else if (*m_p == ')') {
            m_error("missing argument");
        } else {
            return fail(*m_p == '\0' ? kEndOfFile : kMissingParenthesis);
        }
        skipSpace();
        SText* value = nullptr;
        bool integer = false;
        if (matchKey("semantic")) {
            value = &m_semantic;
        } else if (matchKey("texcoord")) {
            value = &m_texcoord;
        } else if (matchKey("id")) {
            value = &m_id;
            integer = true;
        } else {
            return fail(*m_p == '\0' ? kEndOfFile : "invalid keyword");
        }
        skipSpace();
        if (expect('=') != EExpect::Found) {
            return false;
        }
        skipSpace();
        SText read;
        if (!(integer ? readInteger(read) : readIdentifier(read))) {
            return false;
        }
        *value = read; // a property given twice keeps its last value
        return true;
    }

    // Moves forward only. The loops over the text rely on the terminating zero of the source to
    // stop.
    const char* m_p;
    ShaderMacroErrorHandler m_error;
    SText m_name;
    SText m_semantic;
    SText m_texcoord;
    SText m_id;
};

// The context goes unused because the heap belongs to the calling thread.
char* allocateFromProcessBuffer(uint32_t size, void* /*context*/) {
    return static_cast<char*>(core::allocProcessBuffer(size));
}

void logError(const char* message) {
    os::Printer::log(message, 3);
}

// The list must be a CShaderSourceSegments. Passing true hands it the replacement, which clear
// later releases.
void appendOwnedSegment(const char* start, const char* end, char* replacement, void* list) {
    static_cast<CShaderSourceSegments*>(list)->append(start, end, replacement, true);
}

} // namespace

void CShaderSourceSegments::clear() {
    // Process-buffer blocks go back in reverse order of allocation.
    for (auto it = m_segments.rbegin(); it != m_segments.rend(); ++it) {
        if (it->ownsReplacement) {
            core::releaseProcessBuffer(it->replacement);
        }
    }
    m_segments.clear();
}

std::string CShaderSourceSegments::apply(const char* source) const {
    std::string text;
    const char* copied = source;
    // Copies the text between segments, then the replacement, and goes on behind the call. This
    // needs segments in source order without overlap, and the same source pointer they were found
    // in. Without segments the source comes back unchanged.
    for (const SShaderSourceSegment& segment : m_segments) {
        text.append(copied, segment.start);
        text.append(segment.replacement);
        copied = segment.end;
    }
    text.append(copied);
    return text;
}

bool preprocessShaderMacros(const char* source, ShaderTextAllocator allocate, void* allocatorContext,
                            ShaderMacroErrorHandler error, ShaderSegmentAppender append, void* list) {
    if (source == nullptr) {
        return true;
    }
    // How many characters of the macro name have matched so far; it carries over from one
    // character to the next, so the text is read in one pass.
    std::size_t matched = 0;
    const char* p = source;
    while (*p != '\0') {
        if (*p != kMacro[matched]) {
            // The character that breaks a partial match does not start a new one.
            matched = 0;
            ++p;
            continue;
        }
        ++p;
        if (++matched < kMacroLength) {
            continue;
        }
        matched = 0;
        const char next = *p;
        if ((next >= 'A' && next <= 'Z') || isDigit(next) || next == '_') {
            continue; // a longer identifier
        }
        // p already stands behind the name, so going back by its length gives the segment's first
        // character.
        const char* start = p - kMacroLength;
        CMacroCallParser call(p, error);
        if (!call.parse()) {
            return false;
        }
        char* replacement = call.buildReplacement(allocate, allocatorContext);
        if (replacement == nullptr) {
            error("out of memory");
            return false;
        }
        append(start, call.end(), replacement, list);
        // Continuing behind the call means the text inside it is not searched for further calls.
        p = call.end();
    }
    return true;
}

bool preprocessShaderSource(const char* source, CShaderSourceSegments& segments) {
    // Old texts go back before new ones are taken from the heap, which keeps the release order
    // newest first.
    segments.clear();
    const bool fallback = core::getProcessBufferFallback();
    core::setProcessBufferFallback(true);
    // The result is kept rather than returned at once so that the caller's fallback setting is
    // restored after a failure too.
    const bool done =
        preprocessShaderMacros(source, allocateFromProcessBuffer, nullptr, logError, appendOwnedSegment, &segments);
    core::setProcessBufferFallback(fallback);
    return done;
}

} // namespace vantor::video
