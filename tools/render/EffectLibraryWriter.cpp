#include "tools/render/EffectLibraryWriter.h"

#include "Data/CDataStream.h"

namespace tools {

namespace {

void AppendLittleEndianWord(std::string& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

} // namespace

std::string WriteEffectLibrary(const std::vector<std::string>& names, uint32_t version) {
    CDataStream block(64);
    std::vector<uint32_t> offsets;
    for (const std::string& name : names) {
        offsets.push_back(static_cast<uint32_t>(block.GetPosition()));
        block.WriteString(name);
    }
    std::string bytes;
    AppendLittleEndianWord(bytes, version);
    AppendLittleEndianWord(bytes, 0);
    AppendLittleEndianWord(bytes, static_cast<uint32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        AppendLittleEndianWord(bytes, static_cast<uint32_t>(names[i].size()));
        bytes += names[i];
        AppendLittleEndianWord(bytes, offsets[i]);
    }
    AppendLittleEndianWord(bytes, static_cast<uint32_t>(block.GetSize()));
    bytes.append(block.GetData(), static_cast<size_t>(block.GetSize()));
    return bytes;
}

} // namespace tools
