#include "tools/bundle/SampleBundle.h"

#include "Data/CDataStream.h"
#include "Objects/Records/CComponentBase.h"
#include "tools/data/CustomPakWriter.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <fstream>

namespace tools {

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// A text table of the given texts: the texts file, its offsets and its keys (little-endian counts).
void AddTextTable(CustomPakWriter& pack, const std::string& name, const std::string& code,
                  const std::vector<std::string>& texts) {
    std::string bytes;
    std::string offsets;
    const auto put16 = [](std::string& out, int value) {
        out.push_back(static_cast<char>(value & 0xFF));
        out.push_back(static_cast<char>((value >> 8) & 0xFF));
    };
    put16(offsets, static_cast<int>(texts.size()));
    for (const std::string& text : texts) {
        bytes += text;
        bytes.push_back('\0');
        put16(offsets, static_cast<int>(bytes.size()));
    }
    std::string keys;
    put16(keys, 0);
    pack.add(name + "_" + code + ".bin", bytes).add(name + "_" + code + ".off", offsets).add(name + "_map.bin", keys);
}

std::string LocationsFile(const std::vector<std::string>& locations, const std::vector<std::string>& packNames) {
    CDataStream stream(256);
    stream.WriteHeader(false);
    stream.WriteCount(static_cast<int>(locations.size()));
    for (const std::string& location : locations) {
        stream.WriteString(location);
    }
    stream.WriteCount(static_cast<int>(packNames.size()));
    for (const std::string& pack : packNames) {
        stream.WriteString(pack);
    }
    stream.WriteDictionary();
    return std::string(stream.GetData(), static_cast<std::size_t>(stream.GetSize()));
}

} // namespace

void WriteStartupPacks(const std::filesystem::path& bundle) {
    const std::string sprites = CustomPakWriter().add("loading.bsprite", "sprite").write();
    WriteFile(bundle / "sprites.bka", sprites);
    WriteFile(bundle / "sprites0.bka", sprites);
    CustomPakWriter strings;
    AddTextTable(strings, "MAIN", "EN", {"Vesk 3", "Loading"});
    WriteFile(bundle / "strings.bka", strings.write());
    WriteFile(bundle / "effects.bka", CustomPakWriter().add("effects.bin", "effects").write());
}

void WriteEventParameters(const std::filesystem::path& bundle) {
    WriteFile(bundle / "eventParameters.xml", "<?xml version=\"1.0\"?>\n<events>\n</events>\n");
}

void WriteLevelsPack(const std::filesystem::path& bundle, const std::vector<std::string>& locations,
                     const std::vector<std::string>& packNames) {
    WriteFile(bundle / "levels.bka",
              CustomPakWriter().add("locations.bin", LocationsFile(locations, packNames)).write());
}

void WriteMenusPack(const std::filesystem::path& bundle) {
    const std::string menus = CustomPakWriter().add("menus.lvc", "").write();
    WriteFile(bundle / "menus.bka", menus);
    WriteFile(bundle / "menus0.bka", menus);
}

void WriteObjectLibrary(const std::filesystem::path& bundle) {
    CObjectLibraryWriter library;
    CComponentBase base;
    base.id = 1040;
    library.AddTemplate(1040, "levels").Add(base, true);
    WriteFile(bundle / "gol.bin", library.Build());
}

void WriteSampleBundle(const std::filesystem::path& bundle) {
    std::filesystem::create_directories(bundle);
    WriteStartupPacks(bundle);
    WriteEventParameters(bundle);
    WriteLevelsPack(bundle, {}, {});
    WriteMenusPack(bundle);
    WriteObjectLibrary(bundle);
}

} // namespace tools
