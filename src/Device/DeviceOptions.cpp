/*
 * Fills the device options from XML profiles chosen by renderer, screen size, and processor and
 * memory class. LoadDeviceTables must run first, because it stores the renderer name and the GPU
 * table that ApplyDeviceProfile searches. Each chosen file goes through LoadProfileFile, which
 * follows includes recursively and hands the other elements to ApplySetting. That stores the value
 * through a table of member pointers and passes a few settings on to the driver, the animation
 * cache or the physics world at once. Where files set the same option, the one applied last wins.
 */
#include "Device/DeviceOptions.h"

#include "Device/DeviceInfo.h"
#include "Device/ScreenSize.h"
#include "GameThread/GameThreadState.h"
#include "vantor/CDevice.h"
#include "vantor/collada/CAnimationStreamingManager.h"
#include "vantor/memory/LibraryAllocators.h"
#include "vantor/os/Printer.h"
#include "vantor/video/IVideoDriver.h"

#include <pugixml.hpp>

#include <cstddef>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <variant>

namespace {

// The instance constructed last, not owned here; the constructor and destructor keep it up to
// date.
DeviceOptions* g_deviceOptions = nullptr;
// The renderer name the profile files are chosen by.
std::string g_rendererName;
// Installed by the physics world while it exists.
std::atomic<void (*)(bool)> s_physicsThreadSwitch{nullptr};

// A setting a profile file may set by name.
struct SSetting {
    const char* name;
    // The type held here decides how ApplySetting converts the text, so a new option needs only a
    // row in kSettings.
    std::variant<bool DeviceOptions::*, int DeviceOptions::*, float DeviceOptions::*> member;
    // Read with integer conversion, stored as a float.
    bool integerAsFloat = false;
};

// Names must match the profile files exactly, case and blanks included. The far distance is the
// one row read as an integer: "350.7" is stored as 350.
const SSetting kSettings[] = {
    {"Geometry level", &DeviceOptions::geometryLevel},
    {"Details level", &DeviceOptions::detailsLevel},
    {"Remove Level Effects", &DeviceOptions::removeLevelEffects},
    {"Remove Effects With RTT", &DeviceOptions::removeEffectsWithRTT},
    {"LOD start level", &DeviceOptions::lodStartLevel},
    {"LOD distance factor", &DeviceOptions::lodDistanceFactor},
    {"Camera Far settings", &DeviceOptions::cameraFar, true},
    {"Shadows", &DeviceOptions::shadows},
    {"Max Decals", &DeviceOptions::maxDecals},
    {"HardwareSkinning", &DeviceOptions::hardwareSkinning},
    {"Shaders level", &DeviceOptions::shadersLevel},
    {"PS level", &DeviceOptions::psLevel},
    {"Texture MIN filter", &DeviceOptions::textureMinFilter},
    {"Anisotropy", &DeviceOptions::anisotropy},
    {"Texture compression", &DeviceOptions::textureCompression},
    {"Animation streaming cache size", &DeviceOptions::animationStreamingCacheSize},
    {"Max texture size", &DeviceOptions::maxTextureSize},
    {"Mipmaps to skip", &DeviceOptions::mipmapsToSkip},
    {"Particles Buffers", &DeviceOptions::particlesBuffers},
    {"Use huge size fonts for In-Game", &DeviceOptions::useHugeFontsInGame},
    {"Enhanced 3D sounds", &DeviceOptions::enhanced3DSounds},
    {"Reverb", &DeviceOptions::reverb},
    {"Use physics thread", &DeviceOptions::usePhysicsThread},
    {"Ragdoll Simulation Full", &DeviceOptions::ragdollSimulationFull},
    {"LowGameplay", &DeviceOptions::lowGameplay},
    {"Post Effects - Refracted Objects", &DeviceOptions::postEffectsRefractedObjects},
    {"CharacterShadow", &DeviceOptions::characterShadow},
    {"LowSounds", &DeviceOptions::lowSounds},
    {"SoundLevel", &DeviceOptions::soundLevel},
    {"Multiplayer Post Effects", &DeviceOptions::multiplayerPostEffects},
};

// These settings have no member of their own; each switches one bit of postEffects.
const struct {
    const char* name;
    uint32_t bit;
} kPostEffects[] = {
    {"Post Effects - Hurt Old", DeviceOptions::PE_HURT_OLD},
    {"Post Effects - Aiming DOF", DeviceOptions::PE_AIMING_DOF},
    {"Post Effects - Global DOF", DeviceOptions::PE_GLOBAL_DOF},
    {"Post Effects - Height Fog", DeviceOptions::PE_HEIGHT_FOG},
    {"Post Effects - Radial Blur", DeviceOptions::PE_RADIAL_BLUR},
    {"Post Effects - Gray Scale", DeviceOptions::PE_GRAY_SCALE},
    {"Post Effects - Hurt Distort", DeviceOptions::PE_HURT_DISTORT},
    {"Post Effects - Sepia", DeviceOptions::PE_SEPIA},
    {"Post Effects - Color Levels", DeviceOptions::PE_COLOR_LEVELS},
    {"Post Effects - Heat Haze", DeviceOptions::PE_HEAT_HAZE},
    {"Post Effects - Color Correction", DeviceOptions::PE_COLOR_CORRECTION},
    {"Post Effects - Gray Loading", DeviceOptions::PE_GRAY_LOADING},
    {"Post Effects - Flash", DeviceOptions::PE_FLASH},
    {"Post Effects - Hud - Slow Motion", DeviceOptions::PE_HUD_SLOW_MOTION},
    {"Post Effects - Hud - Repel", DeviceOptions::PE_HUD_REPEL},
    {"Post Effects - Hud - Damage", DeviceOptions::PE_HUD_DAMAGE},
};

// Decimal conversions as the profiles use them: text that is no number reads as 0.
int ToInt(const char* text) {
    // Parsing stops at the first character that does not fit, so "12abc" gives 12. Where long has
    // 64 bits, "3000000000" is clamped to 2147483647 instead of wrapping.
    const long value = std::strtol(text, nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}
float ToFloat(const char* text) {
    return std::strtof(text, nullptr);
}

// pugixml allocates through the engine's hooks, as every library of the program does.
void UseEngineAllocatorForXml() {
    // The static makes this happen once, even with several callers. It must come before a document
    // is built, so that no block is allocated by one allocator and freed by another.
    static const bool installed = [] {
        pugi::set_memory_management_functions(PugiAlloc, PugiFree);
        return true;
    }();
    (void)installed;
}

// The whole file as the engine device's file system opens it; empty when it is missing or empty.
std::string ReadWholeFile(const char* fileName) {
    vantor::CDevice* device = GetEngineDevice();
    vantor::io::IFileSystem* fileSystem = device != nullptr ? device->getFileSystem() : nullptr;
    if (fileSystem == nullptr || fileName == nullptr) {
        return {};
    }
    vantor::Ptr<vantor::io::IReadFile> file = fileSystem->createAndOpenFile(fileName);
    if (file == nullptr || file->getSize() <= 0) {
        return {};
    }
    std::string bytes(static_cast<std::size_t>(file->getSize()), '\0');
    // Cuts the buffer to what was really read. A negative result counts as 0, so a failed read
    // looks like a missing file to the callers.
    bytes.resize(static_cast<std::size_t>(std::max(file->read(bytes.data(), file->getSize()), 0)));
    return bytes;
}

// A device-profile file that is there but cannot be used: named in the log with the reason.
void LogDamagedProfile(const char* fileName, const char* reason, std::ptrdiff_t offset) {
    vantor::os::Printer::logf(vantor::ELL_ERROR, "DeviceOptions: %s is damaged (%s at byte %td); it is not applied",
                              fileName, reason, offset);
}

// A file whose name holds the renderer: blanks become '_', and so do folder separators, so that the
// name stays one file in the data directory whatever the driver reports.
std::string RendererFileStem(const std::string& renderer) {
    // For example "A/B 5" becomes "A_B_5".
    std::string stem = renderer;
    std::replace_if(
        stem.begin(), stem.end(), [](char c) { return c == ' ' || c == '/' || c == '\\'; }, '_');
    return stem;
}

} // namespace

DeviceOptions* DeviceOptions::GetInstance() {
    return g_deviceOptions;
}

// The screen width must be known by now, as it decides the initial font choice; a profile can
// still change that later.
DeviceOptions::DeviceOptions() : useHugeFontsInGame(ScreenWidth >= 1920) {
    g_deviceOptions = this;
}

DeviceOptions::~DeviceOptions() {
    // Destroying an older instance must not unregister a newer one.
    if (g_deviceOptions == this) {
        g_deviceOptions = nullptr;
    }
}

const std::string& DeviceOptions::GetRendererName() {
    return g_rendererName;
}

void DeviceOptions::SetRendererName(const std::string& name) {
    g_rendererName = name;
}

void DeviceOptions::SetPhysicsThreadSwitch(void (*setThreaded)(bool threaded)) {
    // The release pairs with the acquire in ApplySetting, so whatever was written before the
    // switch was installed is visible to the thread that calls it. Null removes the switch.
    s_physicsThreadSwitch.store(setThreaded, std::memory_order_release);
}

void DeviceOptions::LoadDeviceTables() {
    const vantor::CDevice* device = GetEngineDevice();
    const vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    // Replaces any name set through SetRendererName; without a driver the name is empty.
    g_rendererName = driver != nullptr ? driver->getRendererName() : "";
    LoadGpuTable();
    LoadMandatoryNormalMaps();
    // The renderer alone is not enough: the screen must also be exactly 960 by 640, in that
    // orientation.
    if (g_rendererName == kSmallGpuRenderer && ScreenWidth == 960 && ScreenHeight == 640) {
        smallGpu = true;
    }
}

// A missing or damaged table adds no sets, and ApplyDeviceProfile then falls back to GPU_5.xml.
void DeviceOptions::LoadGpuTable() {
    const std::string text = ReadWholeFile("GPUs.xml");
    if (text.empty()) {
        return;
    }
    UseEngineAllocatorForXml();
    pugi::xml_document document;
    if (const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size()); !parsed) {
        LogDamagedProfile("GPUs.xml", parsed.description(), parsed.offset);
        return;
    }
    // A missing "profiles" element yields a null node in pugixml, and the loop then runs zero
    // times.
    for (const pugi::xml_node set : document.child("profiles").children("gpu_set")) {
        TGpuSet& gpuSet = gpuSets.emplace_back();
        for (const pugi::xml_node child : set.children()) {
            if (std::strcmp(child.name(), "gpu") == 0) {
                gpuSet.gpus.emplace_back(child.attribute("name").value());
            } else if (std::strcmp(child.name(), "screen_size") == 0) {
                // The order in the file is kept, because the profile search takes the first entry
                // that fits. A missing max reads as 0, which is above no screen size, so such an
                // entry is never chosen.
                gpuSet.profiles.push_back({ToInt(child.attribute("max").value()), child.attribute("profile").value()});
            }
        }
    }
}

void DeviceOptions::LoadMandatoryNormalMaps() {
    const std::string text = ReadWholeFile("MandatoryNormalMaps.keep");
    // Returns before the clear below, so a missing file keeps the list loaded earlier.
    if (text.empty()) {
        return;
    }
    // One name a line; lines end in CR LF, or either alone, and empty lines are skipped.
    mandatoryNormalMaps.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        // With "a\r\nb" the first pass takes "a", the second finds an empty piece between CR and
        // LF and skips it, and the third takes "b".
        if (end > start) {
            mandatoryNormalMaps.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
}

// An entry matches anywhere in the name, so "wall_n" covers "textures/wall_n.tga". Case is not
// folded here, so an entry with capitals cannot match a lower-case name.
bool DeviceOptions::IsMandatoryNormalMap(const char* lowerCaseFileName) const {
    if (lowerCaseFileName == nullptr) {
        return false;
    }
    const std::string_view name = lowerCaseFileName;
    return std::any_of(mandatoryNormalMaps.begin(), mandatoryNormalMaps.end(),
                       [&](const std::string& entry) { return name.find(entry) != std::string_view::npos; });
}

// Applies the files from general to specific: graphics, processor, memory, then the device's own.
// The order matters, since each file overwrites what the earlier ones set. ClassifyDevice should
// have run before this, or the initial classes pick the files.
void DeviceOptions::ApplyDeviceProfile() {
    // The graphics processor's profile for this screen size.
    const int largerSide = std::max(ScreenWidth, ScreenHeight);
    bool applied = false;
    for (const TGpuSet& set : gpuSets) {
        if (std::find(set.gpus.begin(), set.gpus.end(), g_rendererName) == set.gpus.end()) {
            continue;
        }
        // The limit is exclusive and the first fit wins, so entries should ascend. With limits
        // 1000 and 2048, a side of 960 takes the first and 1024 the second; a side of 2048 fits
        // neither, and the search goes on to the next set.
        const auto profile = std::find_if(set.profiles.begin(), set.profiles.end(),
                                          [&](const TProfile& candidate) { return candidate.max > largerSide; });
        if (profile != set.profiles.end()) {
            LoadProfileFile((profile->profile + ".xml").c_str());
            applied = true;
            break;
        }
    }
    // Reached without a profile when no set names the renderer or none of its entries is large
    // enough.
    if (!applied) {
        LoadProfileFile("GPU_5.xml");
    }

    LoadProfileFile(DeviceCpuClass == 0 ? "CPU_S_u800.xml" : DeviceCpuClass == 1 ? "CPU_S.xml" : "CPU_M.xml");
    LoadProfileFile(DeviceMemoryClass == 0 ? "MEM_256.xml" : DeviceMemoryClass == 2 ? "MEM_1024.xml" : "MEM_512.xml");

    const std::string device = RendererFileStem(g_rendererName);
    const std::string exact = device + "_" + std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight) + ".xml";
    // A renderer "A B" at 960 by 640 tries "A_B_960x640.xml" and reads "A_B.xml" only if that one
    // cannot be used. The two are not merged.
    if (!LoadProfileFile(exact.c_str())) {
        LoadProfileFile((device + ".xml").c_str());
    }
}

bool DeviceOptions::LoadProfileFile(const char* fileName) {
    // Each file loaded from outside starts a new walk, so the limits on includes count afresh for
    // it.
    SProfileWalk walk;
    return LoadProfileFile(fileName, walk);
}

// Applies one file and, through recursion, its includes. The walk is shared by all levels: chain
// holds the files being applied right now, and applied counts those used so far. False means that
// this file itself could not be used; a refused or missing include does not change the result.
bool DeviceOptions::LoadProfileFile(const char* fileName, SProfileWalk& walk) {
    std::vector<std::string>& chain = walk.chain;
    const std::string text = ReadWholeFile(fileName);
    if (text.empty()) {
        return false;
    }
    UseEngineAllocatorForXml();
    pugi::xml_document document;
    if (const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size()); !parsed) {
        LogDamagedProfile(fileName, parsed.description(), parsed.offset);
        return false;
    }
    const pugi::xml_node root = document.child("attributes");
    if (!root) {
        LogDamagedProfile(fileName, "no attributes element", 0);
        return false;
    }
    // Pushed only after the last early return, so each push meets its pop at the end.
    chain.emplace_back(fileName);
    ++walk.applied;
    // Children are taken in document order: a setting after an include overrides the included
    // value, and one before it is overridden.
    for (const pugi::xml_node child : root.children()) {
        // Skips comments and stray text between the elements.
        if (child.type() != pugi::node_element) {
            continue;
        }
        if (std::strcmp(child.name(), "profile") == 0) {
            // An include is applied at this point each time it is named, as often as that is; only an
            // include of a file that is still being applied (a cycle) is refused, and a chain of
            // includes stops at the depth limit (names of one file that differ in case or folder
            // slip past the cycle test).
            const char* include = child.attribute("name").value();
            if (std::find(chain.begin(), chain.end(), include) != chain.end()) {
                vantor::os::Printer::logf(vantor::ELL_WARNING,
                                          "DeviceOptions: %s includes %s, which is still being applied; not followed\n",
                                          fileName, include);
            } else if (static_cast<int>(chain.size()) > kMaxProfileDepth) {
                // The chain already counts the file that started the walk, so includes can go
                // kMaxProfileDepth levels below it.
                vantor::os::Printer::logf(vantor::ELL_WARNING,
                                          "DeviceOptions: %s includes %s deeper than %d files; not followed\n",
                                          fileName, include, kMaxProfileDepth);
            } else if (walk.applied >= kMaxProfileFiles) {
                // Depth alone does not bound the work: if every file named the next one twice, the
                // loads would double at each level. This total stops that.
                vantor::os::Printer::logf(vantor::ELL_WARNING,
                                          "DeviceOptions: %s includes %s after %d files were applied; not followed\n",
                                          fileName, include, kMaxProfileFiles);
            } else {
                // The name points into this call's document, which stays alive until the recursion
                // returns.
                LoadProfileFile(include, walk);
            }
            continue;
        }
        // Any element not called "profile" is taken as a setting, whatever its tag. Missing
        // attributes read as empty text, which matches no setting name.
        ApplySetting(child.attribute("name").value(), child.attribute("value").value());
    }
    chain.pop_back();
    return true;
}

// Looks among the post effects first, then in kSettings. An unknown name is ignored without a log
// line.
void DeviceOptions::ApplySetting(const char* name, const char* value) {
    for (const auto& postEffect : kPostEffects) {
        if (std::strcmp(name, postEffect.name) == 0) {
            // Exactly "true" sets the bit; anything else clears it.
            if (std::strcmp(value, "true") == 0) {
                postEffects |= postEffect.bit;
            } else {
                postEffects &= ~postEffect.bit;
            }
            return;
        }
    }
    const auto setting = std::find_if(std::begin(kSettings), std::end(kSettings), [&](const SSetting& candidate) {
        return std::strcmp(candidate.name, name) == 0;
    });
    if (setting == std::end(kSettings)) {
        return;
    }
    if (const auto* flag = std::get_if<bool DeviceOptions::*>(&setting->member)) {
        // Only the exact text "true" switches an option on; "1" or "True" switches it off.
        this->*(*flag) = std::strcmp(value, "true") == 0;
    } else if (const auto* number = std::get_if<int DeviceOptions::*>(&setting->member)) {
        this->*(*number) = ToInt(value);
    } else if (const auto* real = std::get_if<float DeviceOptions::*>(&setting->member)) {
        this->*(*real) = setting->integerAsFloat ? static_cast<float>(ToInt(value)) : ToFloat(value);
    }

    // Settings that other parts apply at once.
    vantor::CDevice* device = GetEngineDevice();
    // The member is stored by now, so the steps below use the new value. Without a device or an
    // installed switch the value is only kept.
    const std::string_view settingName = setting->name;
    if (settingName == "Shaders level") {
        if (vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr) {
            // Level 2 and above turns the flag on.
            driver->setShaderLevelFlag(shadersLevel > 1);
        }
    } else if (settingName == "Animation streaming cache size") {
        if (vantor::collada::CAnimationStreamingManager* streaming =
                device != nullptr ? device->getAnimationStreamingManager() : nullptr) {
            // Megabytes, truncated to whole bytes; setting the budget trims the cache to it.
            const float bytes = std::max(animationStreamingCacheSize, 0.0f) * 1024.0f * 1024.0f;
            // A size of 1.5 gives 1572864 bytes. Negative sizes were raised to 0 above, because
            // converting a negative float to an unsigned integer is undefined.
            streaming->setMaximumCacheSize(static_cast<uint32_t>(bytes));
        }
    } else if (settingName == "Use physics thread") {
        // Loaded once into a local, so the pointer tested is the one called even if the switch is
        // replaced meanwhile.
        if (void (*setThreaded)(bool) = s_physicsThreadSwitch.load(std::memory_order_acquire)) {
            setThreaded(usePhysicsThread);
        }
    }
}
