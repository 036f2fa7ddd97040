/*
 * Builds a VST 2 bank in memory from the inside out: parameters and names form a program's body,
 * Chunk wraps it, and the bank's body of header fields and finished programs is wrapped the same
 * way. Because Chunk measures a finished body, the size fields follow the real content, even where
 * the caller overrides the program count or the magic.
 */
#include "tools/sound/FxbWriter.h"

#include <cstring>

namespace tools {

namespace {

constexpr size_t kNameLength = 28;
constexpr size_t kReservedBytes = 128;

std::string BigEndian32(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// Copies the float's bit pattern rather than converting its value: 1.0f is written as 3F 80 00 00.
std::string BigEndianFloat(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return BigEndian32(bits);
}

// Four characters, padded or cut.
std::string Tag(const std::string& text) {
    std::string tag = text.substr(0, 4);
    tag.resize(4, '\0');
    return tag;
}

// A chunk: its magic, the size of what follows the size field, then the body.
std::string Chunk(const std::string& magic, const std::string& body) {
    // The 4 added bytes are the magic, which stands after the size field; "CcnK" and the size
    // itself are not counted. A program with 15 parameters has a body of 16 + 28 + 60 = 104 bytes
    // and so declares 108.
    return "CcnK" + BigEndian32(static_cast<uint32_t>(body.size() + 4)) + Tag(magic) + body;
}

std::string Program(const FxbProgram& program) {
    std::string body = BigEndian32(1) + Tag(program.pluginId) + BigEndian32(program.pluginVersion) +
                       BigEndian32(static_cast<uint32_t>(program.parameters.size()));
    // A name of 28 characters or more fills the field and leaves no closing NUL.
    std::string name = program.name.substr(0, kNameLength);
    name.resize(kNameLength, '\0');
    body += name;
    for (float parameter : program.parameters) {
        body += BigEndianFloat(parameter);
    }
    return Chunk("FxCk", body);
}

} // namespace

std::vector<float> DefaultReverbParameters() {
    // hfReference 5000 Hz is 24000·2^(5v)/32, so v = log2(5000/750)/5; decayTime and the delays are scaled
    // by 8 and 1/10.
    return {1.0f,   1.0f,    0.89f, 0.5473931f, 1.49f / 8.0f, 0.83f, 1.0f, 0.994f,
            0.427f, 0.0375f, 0.07f, 0.945f,     0.11f,        1.0f,  0.2f};
}

std::string WriteFxb(const FxbBank& bank) {
    // The override changes the declared number alone; the loop below still writes every program in
    // the list.
    const uint32_t count = bank.programCount.value_or(static_cast<uint32_t>(bank.programs.size()));
    std::string body = BigEndian32(bank.version) + Tag(bank.pluginId) + BigEndian32(bank.pluginVersion) +
                       BigEndian32(count) + std::string(kReservedBytes, '\0');
    for (const FxbProgram& program : bank.programs) {
        body += Program(program);
    }
    return Chunk(bank.bankMagic, body);
}

} // namespace tools
