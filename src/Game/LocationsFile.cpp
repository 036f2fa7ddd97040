/*
 * Reads the two string lists in the order the stream holds them, after its header. The damage
 * check comes after both, so one flag covers the whole file.
 */
#include "Game/LocationsFile.h"

#include "Data/CDataStream.h"

namespace {

constexpr int kLocationStringBytes = 4; // a dictionary index

std::vector<vantor::core::stringc> ReadLocationStrings(CDataStream& stream) {
    // With 4 bytes an entry, 40 remaining bytes allow at most 10 strings.
    std::vector<vantor::core::stringc> strings(static_cast<std::size_t>(stream.ReadCount(kLocationStringBytes)));
    for (vantor::core::stringc& text : strings) {
        stream.ReadString(&text);
    }
    return strings;
}

} // namespace

SLocationsFile ReadLocationsFile(CDataStream& stream) {
    SLocationsFile file;
    stream.ReadHeader();
    file.locations = ReadLocationStrings(stream);
    file.packNames = ReadLocationStrings(stream);
    file.damaged = stream.HasOverrun() || stream.GetPosition() > stream.GetDataEnd();
    stream.ClearDictionary();
    return file;
}
