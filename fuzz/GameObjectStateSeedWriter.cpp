// Writes the seed corpus of the game-object fuzz target into the folder given as the argument:
// the save records of the fuzz object with and without its transform.
#include "GameObjectStateFuzzObject.h"

#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"

#include <cstdio>
#include <string>

namespace {

bool WriteSeed(const std::string& folder, const char* name, bool savesTransform) {
    GlobalEventManager global;
    CLevel level;
    CZone zone;
    zone.SetId(4);
    auto object = MakeFuzzObject(savesTransform);
    object->SetZone(&zone);
    object->SetActive(true);
    CDataStream stream(256);
    stream.WriteByte(savesTransform ? 1 : 0); // the fuzz target's selector byte
    object->SaveState(stream);
    object->SetZone(nullptr);

    const std::string path = folder + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "cannot create %s\n", path.c_str());
        return false;
    }
    const std::size_t length = static_cast<std::size_t>(stream.GetSize());
    const bool written = std::fwrite(stream.GetData(), 1, length, file) == length;
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const bool ok = WriteSeed(argv[1], "record_plain", false) && WriteSeed(argv[1], "record_transform", true);
    return ok ? 0 : 1;
}
