// Writes the seeds of the hacking-board fuzz target: boards with corners, beams and an exit, one behind a
// "DICT" header, one with bare line feeds, and boards cut short or without a start.
#include "WriteSeed.h"

#include "Data/CDataStream.h"
#include "tools/level/HackingBoardWriter.h"

#include <string>

bool WriteHackingBoardSeeds(const std::filesystem::path& folder) {
    const std::string play = HackingBoardWriter::Text(
        {"D000A30000E0", "B0B000B0", "C00000A1000000C2", "A0A1A2A3A0A1A2A3", "0000000000000000", "C1C1C1C1"});
    const std::string loop = HackingBoardWriter::Text({"B000D2", "", "", "B0B0B0A1"});
    CDataStream dict(1024);
    dict.WriteHeader(false);
    dict.WriteBytes(play.data(), static_cast<int>(play.size()));
    dict.WriteDictionary();
    std::string bareLineFeeds = play;
    for (char& character : bareLineFeeds) {
        character = character == '\r' ? ' ' : character;
    }
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"play.txt", play},
        {"loop.txt", loop},
        {"dictionary.txt", std::string(dict.GetData(), static_cast<size_t>(dict.GetSize()))},
        {"bare-line-feeds.txt", bareLineFeeds},
        {"cut.txt", play.substr(0, 40)},
        {"no-start.txt", HackingBoardWriter::Text({"0000E0"})},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
