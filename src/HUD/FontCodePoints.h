#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The code points of the sprite-sheet fonts, one table per script family, each sorted ascending. A code
// point's position in its table is the glyph index: the frame-module of frame 0 of the font sheet that draws
// it. The font sheets are made in this order, so these tables are part of the font file format (the sheet
// writer in tools/bsprite uses them too).
namespace FontCodePoints {

struct SRange {
    uint32_t first;
    uint32_t last;
};

// A run of ranges, one piece of a table.
struct SPiece {
    const SRange* ranges;
    size_t count;
    template <size_t R> constexpr SPiece(const SRange (&list)[R]) : ranges(list), count(R) {}
};

template <size_t P> constexpr size_t CountOf(const SPiece (&pieces)[P]) {
    size_t count = 0;
    for (const SPiece& piece : pieces) {
        for (size_t r = 0; r < piece.count; ++r) {
            count += piece.ranges[r].last - piece.ranges[r].first + 1;
        }
    }
    return count;
}

// The pieces' code points one after the other in a table of exactly N entries.
template <size_t N, size_t P> constexpr std::array<uint32_t, N> Expand(const SPiece (&pieces)[P]) {
    std::array<uint32_t, N> table{};
    size_t count = 0;
    for (const SPiece& piece : pieces) {
        for (size_t r = 0; r < piece.count; ++r) {
            for (uint32_t code = piece.ranges[r].first; code <= piece.ranges[r].last; ++code) {
                table[count++] = code;
            }
        }
    }
    return table;
}

template <size_t N> constexpr bool IsAscending(const std::array<uint32_t, N>& table) {
    for (size_t i = 1; i < N; ++i) {
        if (table[i - 1] >= table[i]) {
            return false;
        }
    }
    return true;
}

// clang-format off
// Glyph 0, the space, is also what a missing code point draws.
inline constexpr SRange kAscii[] = {
    {0x20, 0x22}, {0x25, 0x25}, {0x27, 0x29}, {0x2B, 0x3B}, {0x3F, 0x5A}, {0x5C, 0x5C}, {0x5F, 0x5F},
    {0x61, 0x7A}, {0x7C, 0x7C},
};
inline constexpr SRange kLatinNoBreakSpace[] = {{0xA0, 0xA0}};
inline constexpr SRange kLatin[] = {
    {0xA1, 0xA1}, {0xA9, 0xA9}, {0xB0, 0xB0}, {0xB7, 0xB7}, {0xBA, 0xBA}, {0xBF, 0xC1}, {0xC3, 0xC4},
    {0xC7, 0xCA}, {0xCC, 0xCD}, {0xD3, 0xD6}, {0xDA, 0xDC}, {0xDF, 0xE4}, {0xE7, 0xEE}, {0xF1, 0xF6},
    {0xF9, 0xFC},
};
inline constexpr SRange kLatinKorean[] = {
    {0xA0, 0xA1}, {0xA9, 0xA9}, {0xB0, 0xB0}, {0xB7, 0xB7}, {0xBA, 0xBA}, {0xBF, 0xBF}, {0xDF, 0xDF},
    {0xE1, 0xE1}, {0xE7, 0xE9}, {0xF4, 0xF4},
};
inline constexpr SRange kLatinExtended[] = {{0x107, 0x107}};
inline constexpr SRange kPunctuation[] = {
    {0x2013, 0x2015}, {0x2019, 0x2019}, {0x201C, 0x201D}, {0x2026, 0x2026}, {0x221E, 0x221E},
};
inline constexpr SRange kCjkPunctuation[] = {{0x3001, 0x3002}, {0x3005, 0x3005}, {0x300C, 0x300D}};
inline constexpr SRange kCjkPunctuationKorean[] = {{0x3001, 0x3002}, {0x300C, 0x300D}};
inline constexpr SRange kKana[] = {
    {0x3041, 0x3042}, {0x3044, 0x3048}, {0x304A, 0x3061}, {0x3063, 0x3073}, {0x3075, 0x3076},
    {0x3078, 0x3079}, {0x307B, 0x307B}, {0x307D, 0x3084}, {0x3087, 0x308D}, {0x308F, 0x308F},
    {0x3092, 0x3093}, {0x30A1, 0x30BD}, {0x30BF, 0x30C1}, {0x30C3, 0x30C4}, {0x30C6, 0x30CB},
    {0x30CD, 0x30E7}, {0x30E9, 0x30ED}, {0x30EF, 0x30EF}, {0x30F3, 0x30F3}, {0x30FB, 0x30FC},
};
// The sheets' ideographs and syllables: a run from the first, then the last.
inline constexpr SRange kJapaneseIdeographs[] = {{0x4E00, 0x4E00 + 1127}, {0x9EBB, 0x9EBB}};
inline constexpr SRange kChineseIdeographs[] = {{0x4E00, 0x4E00 + 1450}, {0x9F99, 0x9F99}};
inline constexpr SRange kHangul[] = {{0xAC00, 0xAC00 + 689}, {0xD798, 0xD798}};
inline constexpr SRange kFullWidth[] = {
    {0xFF01, 0xFF01}, {0xFF08, 0xFF09}, {0xFF0C, 0xFF0C}, {0xFF1A, 0xFF1B}, {0xFF1F, 0xFF1F}, {0xFF4B, 0xFF4B},
};
inline constexpr SRange kHalfWidthJapanese[] = {
    {0xFF65, 0xFF65}, {0xFF72, 0xFF72}, {0xFF84, 0xFF84}, {0xFF8E, 0xFF8E}, {0xFF9D, 0xFF9D}, {0xFF9F, 0xFF9F},
};
// clang-format on

inline constexpr SPiece kDefaultPieces[] = {kAscii, kLatinNoBreakSpace, kLatin, kLatinExtended, kPunctuation};
inline constexpr SPiece kJapanesePieces[] = {
    kAscii, kLatinNoBreakSpace,  kLatin,     kPunctuation,      kCjkPunctuation,
    kKana,  kJapaneseIdeographs, kFullWidth, kHalfWidthJapanese};
inline constexpr SPiece kKoreanPieces[] = {kAscii, kLatinKorean, kPunctuation, kCjkPunctuationKorean,
                                           kKana,  kHangul,      kFullWidth};
inline constexpr SPiece kChinesePieces[] = {
    kAscii, kLatin, kPunctuation, kCjkPunctuation, kKana, kChineseIdeographs, kHangul, kFullWidth};

inline constexpr auto kDefault = Expand<CountOf(kDefaultPieces)>(kDefaultPieces);
inline constexpr auto kJapanese = Expand<CountOf(kJapanesePieces)>(kJapanesePieces);
inline constexpr auto kKorean = Expand<CountOf(kKoreanPieces)>(kKoreanPieces);
inline constexpr auto kChinese = Expand<CountOf(kChinesePieces)>(kChinesePieces);

static_assert(kDefault.size() == 138 && kJapanese.size() == 1432 && kKorean.size() == 952 && kChinese.size() == 2439);
static_assert(IsAscending(kDefault) && IsAscending(kJapanese) && IsAscending(kKorean) && IsAscending(kChinese));

// The table of a game language (Japanese 5, Korean 6, Chinese 7, every other the default).
struct STable {
    const uint32_t* codes;
    size_t count;
};
constexpr STable TableOf(int32_t language) {
    switch (language) {
    case 5:
        return {kJapanese.data(), kJapanese.size()};
    case 6:
        return {kKorean.data(), kKorean.size()};
    case 7:
        return {kChinese.data(), kChinese.size()};
    default:
        return {kDefault.data(), kDefault.size()};
    }
}

} // namespace FontCodePoints
