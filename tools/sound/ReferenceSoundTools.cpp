/*
 * Runs command-line sound tools through the shell and reads their files back for comparison. The
 * encode and decode wrappers share one signature, so EncodeWithReference can take any such pair
 * and pass a WAVE file through both in a temporary folder. PcmWavSamples and RawSamples turn the
 * decoded bytes into samples, and WithMusepackSampleCount rewrites one field of an encoded file
 * together with its checksum.
 */
#include "tools/sound/ReferenceSoundTools.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tools {
namespace {

// Inside single quotes the shell takes everything literally except the quote itself, so that one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& path) {
    std::string quoted = "'";
    for (const char c : path) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

bool Run(const std::string& command) {
    return std::system((command + " > /dev/null 2>&1").c_str()) == 0;
}

// Little-endian, read from the highest byte down; the caller must make sure that four bytes exist
// at the offset.
uint32_t Read32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    }
    return value;
}

} // namespace

bool HasSoundCommand(const std::string& name) {
    // The shell looks the name up without running the tool, so a tool that fails when called
    // without arguments still counts as present.
    return Run("command -v " + Quoted(name));
}

bool RunSox(const std::string& input, const std::string& options, const std::string& output,
            const std::string& effects) {
    // Options and effects go in unquoted so that the shell splits them into separate arguments; a
    // caller must quote special characters in them itself.
    return Run("sox " + (input == "-n" ? input : Quoted(input)) + " " + options + " " + Quoted(output) + " " + effects);
}

bool EncodeOggVorbis(const std::string& wav, const std::string& ogg) {
    return Run("oggenc -Q -q 4 -o " + Quoted(ogg) + " " + Quoted(wav));
}

bool DecodeOggVorbis(const std::string& ogg, const std::string& wav) {
    // Asks for signed 16-bit little-endian output, the layout that PcmWavSamples reads.
    return Run("oggdec -Q -b 16 -e 0 -s 1 -o " + Quoted(wav) + " " + Quoted(ogg));
}

bool EncodeMusepack(const std::string& wav, const std::string& mpc) {
    return Run("mpcenc --silent --overwrite --quality 5 " + Quoted(wav) + " " + Quoted(mpc));
}

bool DecodeMusepack(const std::string& mpc, const std::string& wav) {
    return Run("mpcdec " + Quoted(mpc) + " " + Quoted(wav));
}

ReferenceEncoding EncodeWithReference(const std::string& wav, const std::string& extension, SoundToolCall encode,
                                      SoundToolCall decode) {
    std::string folder = (std::filesystem::temp_directory_path() / "vesk-sound-XXXXXX").string();
    // mkdtemp replaces the X's inside folder's own buffer, so the paths below must be built after
    // this call.
    if (mkdtemp(folder.data()) == nullptr) {
        return {};
    }
    const std::string input = folder + "/input.wav";
    const std::string encoded = folder + "/encoded" + extension;
    const std::string decoded = folder + "/decoded.wav";
    ReferenceEncoding result;
    // Stops at the first step that fails, leaving result empty; both files must be read before the
    // folder is removed.
    if (WriteSoundFile(input, wav) && encode(input, encoded) && decode(encoded, decoded)) {
        result = {ReadSoundFile(encoded), PcmWavSamples(ReadSoundFile(decoded))};
    }
    // With an error code, a failed removal does not throw and the result is kept.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    // An unreadable or empty file counts as a failure as well, so a caller gets both parts or
    // neither.
    if (result.encoded.empty() || result.decoded.empty()) {
        return {};
    }
    return result;
}

std::string WithMusepackSampleCount(const std::string& mpc, uint32_t samples) {
    // "MPCK", then the stream header packet: "SH", its size (one byte here), a CRC-32 of its data (big
    // endian), the stream version and the sample count as a big-endian base-128 number.
    if (mpc.size() < 16 || mpc.compare(0, 6, "MPCKSH") != 0 || static_cast<uint8_t>(mpc[6]) >= 128) {
        return {};
    }
    // The packet's size is counted from its "SH" at offset 4, so end is the offset just past the
    // packet. The checksum lies at 7 to 10, the version at 11 and the count from 12.
    const size_t end = 4 + static_cast<uint8_t>(mpc[6]);
    size_t countEnd = 12;
    // A set high bit means that another byte of the count follows. In a file cut short the
    // string's closing NUL ends the loop, and the test on end below then rejects the file.
    while (countEnd < end && (static_cast<uint8_t>(mpc[countEnd]) & 0x80) != 0) {
        ++countEnd;
    }
    const size_t digits = countEnd + 1 - 12;
    if (end > mpc.size() || countEnd >= end || samples >> (7 * digits) != 0) {
        return {};
    }
    std::string result = mpc;
    // Keeps the old number of bytes so that nothing after the count moves, padding with leading
    // zero digits: 300 in three bytes is the digits 0, 2, 44, written as 80 82 2C.
    for (size_t digit = 0; digit < digits; ++digit) {
        const uint32_t bits = samples >> (7 * (digits - 1 - digit)) & 0x7F;
        result[12 + digit] = static_cast<char>(bits | (digit + 1 < digits ? 0x80 : 0));
    }
    // Must come after the new count is in place, since the checksum covers the version, the count
    // and the rest of the packet.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(result.data() + 11), static_cast<uInt>(end - 11));
    for (int byte = 0; byte < 4; ++byte) {
        result[7 + byte] = static_cast<char>(crc >> (24 - 8 * byte) & 0xFF);
    }
    return result;
}

// A file that can't be opened gives an empty string, just as an empty file does.
std::string ReadSoundFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return std::move(bytes).str();
}

bool WriteSoundFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    return static_cast<bool>(file);
}

std::vector<int16_t> PcmWavSamples(const std::string& wav, int* channels) {
    // Skips the 12 bytes of "RIFF", size and "WAVE" without checking them. channels is set only if
    // a "fmt " chunk comes before the data, and otherwise keeps the caller's value.
    size_t at = 12;
    while (at + 8 <= wav.size()) {
        const uint32_t size = Read32(wav, at + 4);
        if (wav.compare(at, 4, "fmt ") == 0 && channels != nullptr && at + 12 <= wav.size()) {
            *channels = static_cast<uint8_t>(wav[at + 10]) | static_cast<uint8_t>(wav[at + 11]) << 8;
        }
        if (wav.compare(at, 4, "data") == 0) {
            // The declared size may run past the end of the file, so it is cut to the bytes
            // present.
            const size_t available = std::min<size_t>(size, wav.size() - at - 8);
            return RawSamples(wav.substr(at + 8, available));
        }
        // Chunks are padded to an even length: one of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + size + (size % 2);
    }
    return {};
}

std::vector<int16_t> RawSamples(const std::string& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    // Takes the bytes in the host's order, which fits little-endian samples on a little-endian
    // machine; an odd last byte is dropped.
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

} // namespace tools
