// A level container from arbitrary bytes, loaded as the loading screen does: BeginLoad, then LoadStep to the
// end. Whatever the bytes, the load ends (by its end record or a failure), the stream is freed, and the level
// goes down whole.
#include "FuzzProperty.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Objects/RegisterObjectComponents.h"

#include "tests/support/MemoryFileDevice.h"
#include "tools/level/SampleLevel.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The engine device with "gol.bin" of the sample level's templates, made once.
tests::NullDriverDevice& LevelFuzzDevice() {
    static tests::NullDriverDevice* device = [] {
        ClearComponentRegistrations();
        RegisterComponentRecords();
        // The object behaviours read their private records (triggers run their scripts) as in the game.
        RegisterObjectComponents();
        auto* made = new tests::NullDriverDevice;
        made->grab();
        CObjectLibraryWriter library;
        tools::AddSampleLevelTemplates(library);
        made->files->files["gol.bin"] = library.Build();
        return made;
    }();
    return *device;
}

} // namespace

int FuzzLevelContainer(const uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    tests::NullDriverDevice& device = LevelFuzzDevice();
    SetEngineDevice(vantor::Ptr<vantor::CDevice>(&device));
    device.files->files["fuzz.lvc"] = std::string(reinterpret_cast<const char*>(data), size);
    auto* level = new CLevel;
    level->BeginLoad("fuzz.lvc");
    // Every step reads at least a record type: a load takes fewer steps than the file has 4-byte words.
    std::size_t steps = 0;
    while (level->LoadStep(false)) {
        ++steps;
        RequireProperty(steps <= size / 4, "every step reads at least one record type");
    }
    RequireProperty(!level->IsLoading(), "the stream is freed at the end");
    delete level;
    SetEngineDevice(nullptr);
    return 0;
}
