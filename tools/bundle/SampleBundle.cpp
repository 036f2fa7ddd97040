#include "tools/bundle/SampleBundle.h"

#include "tools/data/CustomPakWriter.h"

#include <cstdio>
#include <fstream>
#include <system_error>

namespace tools {

namespace {

// A pack holding one small text entry that names it, until the files it will carry are written.
std::string PlaceholderPack(const std::string& name) {
    return CustomPakWriter().add(name + ".txt", "Vesk 3 sample bundle: " + name + "\n").write();
}

// --- Packs that start-up registers --------------------------------------------------------------------
// The application asks for the texture-format variant (3, ".pvr") of "sprites.bka" and "lut.bka".

bool WriteSpritesPacks(SampleBundle& bundle) {
    return bundle.Write("sprites.bka", PlaceholderPack("sprites")) &&
           bundle.Write("sprites3.bka", PlaceholderPack("sprites3"));
}

bool WriteStringsPack(SampleBundle& bundle) {
    return bundle.Write("strings.bka", PlaceholderPack("strings"));
}

bool WriteEffectsPack(SampleBundle& bundle) {
    return bundle.Write("effects.bka", PlaceholderPack("effects"));
}

bool WriteLookupTablePack(SampleBundle& bundle) {
    return bundle.Write("lut3.bka", PlaceholderPack("lut3"));
}

// --- Device profiles -------------------------------------------------------------------------------
// "GPUs.xml" lists the graphics processors we have profiles for; any other renderer (Mesa's llvmpipe
// among them) takes "GPU_5.xml". Then the processor and memory class files apply.

bool WriteGpuTable(SampleBundle& bundle) {
    return bundle.Write("GPUs.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<profiles>
    <gpu_set>
        <gpu name="PowerVR SGX 535"/>
        <gpu name="PowerVR SGX 543"/>
        <screen_size max="1000" profile="GPU_2"/>
        <screen_size max="2100" profile="GPU_3"/>
    </gpu_set>
</profiles>
)");
}

bool WriteGpuProfiles(SampleBundle& bundle) {
    return bundle.Write("GPU_common.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<attributes>
    <setting name="Texture MIN filter" value="1"/>
    <setting name="Anisotropy" value="2"/>
    <setting name="Max Decals" value="50"/>
</attributes>
)") && bundle.Write("GPU_2.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<attributes>
    <profile name="GPU_common.xml"/>
    <setting name="Shaders level" value="2"/>
    <setting name="Geometry level" value="1"/>
    <setting name="Post Effects - Radial Blur" value="false"/>
</attributes>
)") && bundle.Write("GPU_3.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<attributes>
    <profile name="GPU_common.xml"/>
    <setting name="Shaders level" value="1"/>
</attributes>
)") && bundle.Write("GPU_5.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<attributes>
    <profile name="GPU_common.xml"/>
    <setting name="Shaders level" value="0"/>
    <setting name="Geometry level" value="0"/>
    <setting name="Texture compression" value="0"/>
</attributes>
)");
}

bool WriteProcessorProfiles(SampleBundle& bundle) {
    return bundle.Write("CPU_S_u800.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<attributes>
    <setting name="Use physics thread" value="false"/>
    <setting name="Ragdoll Simulation Full" value="false"/>
    <setting name="LowGameplay" value="true"/>
</attributes>
)") && bundle.Write("CPU_S.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<attributes>
    <setting name="Use physics thread" value="false"/>
</attributes>
)") && bundle.Write("CPU_M.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<attributes>
    <setting name="Use physics thread" value="true"/>
</attributes>
)");
}

bool WriteMemoryProfiles(SampleBundle& bundle) {
    return bundle.Write("MEM_256.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<attributes>
    <setting name="Animation streaming cache size" value="2.5"/>
    <setting name="Mipmaps to skip" value="1"/>
    <setting name="LowSounds" value="true"/>
</attributes>
)") && bundle.Write("MEM_512.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<attributes>
    <setting name="Animation streaming cache size" value="5"/>
</attributes>
)") && bundle.Write("MEM_1024.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<attributes>
    <setting name="Animation streaming cache size" value="8"/>
</attributes>
)");
}

bool WriteMandatoryNormalMaps(SampleBundle& bundle) {
    return bundle.Write("MandatoryNormalMaps.keep", "weapon_\r\nplayer_hands\r\n");
}

// Every file of the bundle, in the order written.
constexpr struct {
    const char* what;
    bool (*write)(SampleBundle&);
} kFiles[] = {
    {"sprites packs", WriteSpritesPacks},
    {"strings pack", WriteStringsPack},
    {"effects pack", WriteEffectsPack},
    {"lookup-table pack", WriteLookupTablePack},
    {"GPU table", WriteGpuTable},
    {"GPU profiles", WriteGpuProfiles},
    {"processor profiles", WriteProcessorProfiles},
    {"memory profiles", WriteMemoryProfiles},
    {"mandatory normal maps", WriteMandatoryNormalMaps},
};

} // namespace

SampleBundle::SampleBundle(const std::filesystem::path& sandbox) : m_bundle(sandbox / "Vesk3.app") {
    std::error_code error;
    std::filesystem::create_directories(m_bundle, error);
}

bool SampleBundle::WriteAll() {
    bool written = true;
    for (const auto& file : kFiles) {
        if (!file.write(*this)) {
            std::fprintf(stderr, "sample bundle: cannot write the %s into %s\n", file.what, m_bundle.c_str());
            written = false;
        }
    }
    return written && !m_failed;
}

bool SampleBundle::Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = m_bundle / name;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) {
        m_failed = true;
        return false;
    }
    return true;
}

} // namespace tools
