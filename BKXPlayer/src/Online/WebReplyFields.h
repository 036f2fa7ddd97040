#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The fields of a web-service reply payload: "|" between top-level fields, "^" between the sub-fields of
// one record, "," between the parts of a numeric triple. A payload comes from the network, so every split
// is bounded: at most maxFields pieces are kept (the rest of the text is dropped), a missing field reads
// empty, a text is cut to its limit and a number that does not parse reads 0.
class WebReplyFields {
public:
    WebReplyFields(std::string_view text, char separator, size_t maxFields);

    size_t size() const { return m_fields.size(); }
    // Field n; empty when missing.
    std::string_view Field(size_t n) const;
    // Field n cut to at most limit characters.
    std::string Text(size_t n, size_t limit) const;
    // Field n as a decimal integer (blanks, a sign, digits), clamped to the int32 range; 0 when it has none.
    int32_t Int(size_t n) const;
    // Field n as a floating number; 0 when it does not start with one.
    double Float(size_t n) const;

    static int32_t ToInt(std::string_view text);
    static double ToFloat(std::string_view text);
    // The text without the one separator that closes its last field: a closed list "a|b|" holds two
    // records, not a third empty one.
    static std::string_view WithoutClosingSeparator(std::string_view text, char separator);
    // The number of separators in the text plus one.
    static size_t CountFields(std::string_view text, char separator);

private:
    std::vector<std::string_view> m_fields;
};

// The sub-fields of one record, at most N of them, split without allocating (a list reply reads many).
template <size_t N> class WebSubFields {
public:
    WebSubFields(std::string_view text, char separator) {
        size_t start = 0;
        while (m_count < N) {
            const size_t end = text.find(separator, start);
            m_fields[m_count++] = text.substr(start, end == std::string_view::npos ? end : end - start);
            if (end == std::string_view::npos) {
                break;
            }
            start = end + 1;
        }
    }
    std::string_view Field(size_t n) const { return n < m_count ? m_fields[n] : std::string_view(); }
    std::string Text(size_t n, size_t limit) const { return std::string(Field(n).substr(0, limit)); }
    int32_t Int(size_t n) const { return WebReplyFields::ToInt(Field(n)); }

private:
    std::array<std::string_view, N> m_fields{};
    size_t m_count = 0;
};

// A numeric triple "f,i,i": a floating value and two integers.
struct WebTriple {
    double value = 0.0;
    int32_t first = 0;
    int32_t second = 0;
};
WebTriple ReadWebTriple(std::string_view text);
