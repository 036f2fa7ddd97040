// Writes the seeds of the device-profile fuzz target into the folder given: a GPU table, a profile of
// settings with an include (served as every file, so the include names itself and another), the post
// effects' switches, and a profile cut inside an element.
#include "WriteSeed.h"

#include <string>

bool WriteDeviceProfileSeeds(const std::filesystem::path& folder) {
    const std::string profile = R"(<?xml version="1.0" encoding="utf-8"?>
<attributes>
    <profile name="GPU_common.xml"/>
    <setting name="Texture MIN filter" value="1"/>
    <setting name="Anisotropy" value="2"/>
    <setting name="Shaders level" value="3"/>
    <setting name="Post Effects - Sepia" value="true"/>
    <setting name="Particles Buffers" value="-7"/>
    <profile name="GPU_5.xml"/>
</attributes>
)";
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"gpus.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<profiles>
    <gpu_set>
        <gpu name="PowerVR SGX 535"/>
        <screen_size max="1000" profile="GPU_2"/>
        <screen_size max="x" profile=""/>
    </gpu_set>
</profiles>
)"},
        {"profile.xml", profile},
        {"cut.xml", profile.substr(0, profile.size() / 2)},
        {"normal-maps.keep", "hero_normal\r\nwall_normal\n\n"},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
