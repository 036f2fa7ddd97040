/*
 * Shifts all glyphs of a TrueType face sideways and widens their advances to match. The face is
 * split into tables, each outline is decoded and re-encoded at its new place, the offsets, metrics
 * and boxes are adjusted, and the tables are joined into a new file. Input that fails a check
 * gives an empty string, not a partly changed face.
 */
#include "tools/fonts/RespacedFace.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tools {

namespace {

// Big-endian reads from a table that check their bounds.
class Reader {
public:
    explicit Reader(const std::string& data) : m_data(data) {}
    // Compares by subtraction, so a huge size from the file cannot wrap around as at + size could.
    // The read methods below do not check anything, so callers must ask here first.
    bool Has(size_t at, size_t size) const { return at <= m_data.size() && size <= m_data.size() - at; }
    uint8_t U8(size_t at) const { return static_cast<uint8_t>(m_data[at]); }
    uint16_t U16(size_t at) const { return static_cast<uint16_t>(U8(at) << 8 | U8(at + 1)); }
    int16_t S16(size_t at) const { return static_cast<int16_t>(U16(at)); }
    uint32_t U32(size_t at) const { return static_cast<uint32_t>(U16(at)) << 16 | U16(at + 2); }

private:
    // Only a reference: the string must outlive the reader.
    const std::string& m_data;
};

void Put16(std::string& out, uint32_t value) {
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
    out.push_back(static_cast<char>(value & 0xFF));
}

void Put32(std::string& out, uint32_t value) {
    Put16(out, value >> 16);
    Put16(out, value & 0xFFFF);
}

// Overwrites in place and keeps the low 16 bits; the caller ensures that both bytes exist.
void Set16(std::string& table, size_t at, uint32_t value) {
    table[at] = static_cast<char>((value >> 8) & 0xFF);
    table[at + 1] = static_cast<char>(value & 0xFF);
}

// Simple-glyph point flags.
constexpr uint8_t kOnCurve = 0x01;
constexpr uint8_t kXShort = 0x02;
constexpr uint8_t kYShort = 0x04;
constexpr uint8_t kRepeat = 0x08;
constexpr uint8_t kXSameOrPositive = 0x10;
constexpr uint8_t kYSameOrPositive = 0x20;

// One glyph moved right by shift units: its box, and for a simple glyph every point (re-encoded with 16-bit x
// deltas); a composite glyph moves with the glyphs it places. Empty optional for a glyph that does not parse.
std::optional<std::string> MovedGlyph(const std::string& glyph, int32_t shift) {
    const Reader in(glyph);
    // A glyph without an outline, such as a space, stays empty.
    if (glyph.empty()) {
        return glyph;
    }
    if (!in.Has(0, 10)) {
        return std::nullopt;
    }
    const int16_t contours = in.S16(0);
    std::string out = glyph.substr(0, 10);
    // Offsets 2 and 6 are the box's xMin and xMax; the y bounds between and after them stay as
    // copied.
    Set16(out, 2, static_cast<uint16_t>(in.S16(2) + shift));
    Set16(out, 6, static_cast<uint16_t>(in.S16(6) + shift));
    // The component glyphs are moved themselves, so also changing the offsets in the composite
    // would move them twice.
    if (contours < 0) {
        return out + glyph.substr(10);
    }
    size_t at = 10;
    if (!in.Has(at, 2u * static_cast<size_t>(contours) + 2)) {
        return std::nullopt;
    }
    // The last contour's end point is the highest point index: 11 means 12 points.
    const size_t points = contours == 0 ? 0 : static_cast<size_t>(in.U16(at + 2u * (contours - 1))) + 1;
    at += 2u * static_cast<size_t>(contours);
    const size_t instructions = in.U16(at);
    if (!in.Has(at, 2 + instructions)) {
        return std::nullopt;
    }
    // End points, instruction length and instructions are copied unchanged, as the number and
    // order of points stay the same.
    out += glyph.substr(10, at + 2 + instructions - 10);
    at += 2 + instructions;
    std::vector<uint8_t> flags;
    while (flags.size() < points) {
        if (!in.Has(at, 1)) {
            return std::nullopt;
        }
        const uint8_t flag = in.U8(at++);
        flags.push_back(flag);
        if ((flag & kRepeat) != 0) {
            if (!in.Has(at, 1)) {
                return std::nullopt;
            }
            // The next byte says how many more times the flag applies: a count of 3 makes four
            // flags in all.
            flags.insert(flags.end(), in.U8(at++), flag);
        }
    }
    // Cuts off a repeat that runs past the last point.
    flags.resize(points);
    // Turns one axis's deltas into absolute positions. A short delta is one byte with sameBit as
    // its sign; otherwise sameBit means no change and no bytes, and its absence a signed 16-bit
    // delta.
    const auto readAxis = [&](uint8_t shortBit, uint8_t sameBit, std::vector<int32_t>& values) {
        int32_t value = 0;
        for (const uint8_t flag : flags) {
            if ((flag & shortBit) != 0) {
                if (!in.Has(at, 1)) {
                    return false;
                }
                value += (flag & sameBit) != 0 ? in.U8(at) : -in.U8(at);
                at += 1;
            } else if ((flag & sameBit) == 0) {
                if (!in.Has(at, 2)) {
                    return false;
                }
                value += in.S16(at);
                at += 2;
            }
            values.push_back(value);
        }
        return true;
    };
    std::vector<int32_t> xs;
    std::vector<int32_t> ys;
    // All x deltas are stored before the y deltas and both calls advance the same position, so x
    // must be read first.
    if (!readAxis(kXShort, kXSameOrPositive, xs) || !readAxis(kYShort, kYSameOrPositive, ys)) {
        return std::nullopt;
    }
    // Every point keeps its on-curve flag and y; its x is written as a 16-bit delta.
    std::string xBytes;
    std::string yBytes;
    int32_t x = 0;
    int32_t y = 0;
    for (size_t i = 0; i < points; ++i) {
        // Dropping the other bits also clears the repeat and both x bits, which declares a 16-bit
        // x delta for each point.
        uint8_t flag = flags[i] & kOnCurve;
        const int32_t movedX = xs[i] + shift;
        // Only the first delta takes in the shift: x positions 100 and 150 moved by 10 give deltas
        // 110 and 50.
        Put16(xBytes, static_cast<uint16_t>(movedX - x));
        x = movedX;
        const int32_t dy = ys[i] - y;
        y = ys[i];
        // Picks the shortest form: 0 needs no byte, -30 is the byte 30 without the positive bit,
        // 300 takes two bytes.
        if (dy == 0) {
            flag |= kYSameOrPositive;
        } else if (std::abs(dy) <= 255) {
            flag |= kYShort | (dy > 0 ? kYSameOrPositive : 0);
            yBytes.push_back(static_cast<char>(std::abs(dy)));
        } else {
            Put16(yBytes, static_cast<uint16_t>(dy));
        }
        out.push_back(static_cast<char>(flag));
    }
    return out + xBytes + yBytes;
}

// The face's tables by tag.
using Tables = std::map<std::string, std::string>;

bool ReadTables(const std::string& face, Tables& tables) {
    const Reader in(face);
    if (!in.Has(0, 12)) {
        return false;
    }
    const uint16_t count = in.U16(4);
    for (uint16_t i = 0; i < count; ++i) {
        // Directory records of 16 bytes follow the 12-byte header: tag, checksum, offset, length.
        const size_t entry = 12 + 16u * i;
        if (!in.Has(entry, 16)) {
            return false;
        }
        const uint32_t offset = in.U32(entry + 8);
        const uint32_t length = in.U32(entry + 12);
        if (!in.Has(offset, length)) {
            return false;
        }
        tables[face.substr(entry, 4)] = face.substr(offset, length);
    }
    return true;
}

std::string WriteTables(const Tables& tables) {
    std::string out;
    Put32(out, 0x00010000);
    Put16(out, static_cast<uint32_t>(tables.size()));
    Put16(out, 0);
    Put16(out, 0);
    // This and the two zeros above fill the header's search fields.
    Put16(out, 0);
    std::string body;
    const size_t first = out.size() + 16 * tables.size();
    // The map iterates in tag order, which is the ascending order the table directory requires.
    for (const auto& [tag, data] : tables) {
        out += tag;
        Put32(out, 0); // no checksums: FreeType does not read them
        Put32(out, static_cast<uint32_t>(first + body.size()));
        Put32(out, static_cast<uint32_t>(data.size()));
        body += data;
        // Pads each table to 4 bytes after its true length is recorded: 5 bytes are listed as 5
        // but take up 8.
        body.resize((body.size() + 3) & ~size_t{3}, '\0');
    }
    return out + body;
}

} // namespace

std::string RespacedFace(const std::string& face, float shiftEm) {
    Tables tables;
    if (!ReadTables(face, tables) || tables.count("head") == 0 || tables.count("maxp") == 0 ||
        tables.count("loca") == 0 || tables.count("glyf") == 0 || tables.count("hhea") == 0 ||
        tables.count("hmtx") == 0) {
        return {};
    }
    std::string& head = tables["head"];
    const std::string& maxp = tables["maxp"];
    const std::string& hhea = tables["hhea"];
    const std::string& loca = tables["loca"];
    const std::string& glyf = tables["glyf"];
    if (!Reader(head).Has(0, 54) || !Reader(maxp).Has(0, 6) || !Reader(hhea).Has(0, 36)) {
        return {};
    }
    // Converts ems to font units with the face's unitsPerEm: 0.05 at 2048 units is 102.4, rounded
    // to 102.
    const int32_t shift = static_cast<int32_t>(std::lround(shiftEm * Reader(head).U16(18)));
    const bool longOffsets = Reader(head).S16(50) != 0;
    const size_t glyphs = Reader(maxp).U16(4);
    // One offset more than there are glyphs, because a glyph's end is the start of the next.
    if (!Reader(loca).Has(0, (glyphs + 1) * (longOffsets ? 4 : 2))) {
        return {};
    }
    const auto offsetOf = [&](size_t glyph) {
        // The short format stores half the offset.
        return longOffsets ? size_t{Reader(loca).U32(4 * glyph)} : size_t{Reader(loca).U16(2 * glyph)} * 2;
    };
    std::string movedGlyphs;
    std::string offsets;
    for (size_t glyph = 0; glyph < glyphs; ++glyph) {
        const size_t from = offsetOf(glyph);
        const size_t to = offsetOf(glyph + 1);
        if (to < from || !Reader(glyf).Has(from, to - from)) {
            return {};
        }
        const std::optional<std::string> moved = MovedGlyph(glyf.substr(from, to - from), shift);
        if (!moved) {
            return {};
        }
        Put32(offsets, static_cast<uint32_t>(movedGlyphs.size()));
        movedGlyphs += *moved;
        // The padding counts towards the next offset. An empty glyph adds nothing, so its two
        // offsets remain equal.
        movedGlyphs.resize((movedGlyphs.size() + 3) & ~size_t{3}, '\0');
    }
    Put32(offsets, static_cast<uint32_t>(movedGlyphs.size()));

    // Every advance and left bearing grows by the move; the face's box moves with its glyphs.
    std::string& metrics = tables["hmtx"];
    const size_t longMetrics = Reader(hhea).U16(34);
    if (longMetrics > glyphs || !Reader(metrics).Has(0, 4 * longMetrics + 2 * (glyphs - longMetrics))) {
        return {};
    }
    for (size_t glyph = 0; glyph < glyphs; ++glyph) {
        // Glyphs past longMetrics have only a bearing and share the last advance. With longMetrics
        // 3, the bearing of glyph 4 is at 12 + 2 = 14.
        const size_t bearing = glyph < longMetrics ? 4 * glyph + 2 : 4 * longMetrics + 2 * (glyph - longMetrics);
        if (glyph < longMetrics) {
            Set16(metrics, 4 * glyph, Reader(metrics).U16(4 * glyph) + static_cast<uint32_t>(shift));
        }
        Set16(metrics, bearing, static_cast<uint16_t>(Reader(metrics).S16(bearing) + shift));
    }
    Set16(head, 36, static_cast<uint16_t>(Reader(head).S16(36) + shift));
    Set16(head, 40, static_cast<uint16_t>(Reader(head).S16(40) + shift));
    // Marks the offsets as 32-bit, as written above; with 0 here a reader would take them for
    // halved 16-bit values.
    Set16(head, 50, 1);
    // glyf and loca refer to these map entries, so they can be replaced only after the last read
    // through them.
    tables["glyf"] = movedGlyphs;
    tables["loca"] = offsets;
    // Device metrics and the signature no longer fit the changed face, and without kern and GPOS
    // their pair adjustments are gone too. Erasing an absent tag does nothing.
    for (const char* dropped : {"hdmx", "LTSH", "VDMX", "kern", "GPOS", "DSIG"}) {
        tables.erase(dropped);
    }
    return WriteTables(tables);
}

} // namespace tools
