#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The quality and feature settings of the device the game runs on. They start at built-in defaults
// and are then overwritten by a chain of XML profile files chosen for the graphics processor, the
// screen size, the processor and memory classes and finally the exact device; each file sets
// settings by name ("Shaders level", "Post Effects - Sepia" ...). Readers take the settings straight
// from the one instance.
class DeviceOptions {
public:
    // One screen-size profile of a GPU set: the profile file (without ".xml") for screens whose larger
    // side is below max.
    struct TProfile {
        int max = 0;
        std::string profile;
    };
    // The graphics processors of a set and their screen-size profiles in file order.
    struct TGpuSet {
        std::vector<std::string> gpus;
        std::vector<TProfile> profiles;
    };

    // Post-effect switches: the bit of each "Post Effects - ..." setting.
    enum EPostEffect : uint32_t {
        PE_HURT_OLD = 0x4,
        PE_AIMING_DOF = 0x100,
        PE_GLOBAL_DOF = 0x200,
        PE_HEIGHT_FOG = 0x400,
        PE_RADIAL_BLUR = 0x800,
        PE_GRAY_SCALE = 0x2000,
        PE_HURT_DISTORT = 0x4000,
        PE_SEPIA = 0x8000,
        PE_COLOR_LEVELS = 0x10000,
        PE_HEAT_HAZE = 0x20000,
        PE_COLOR_CORRECTION = 0x40000,
        PE_GRAY_LOADING = 0x80000,
        PE_FLASH = 0x100000,
        PE_HUD_SLOW_MOTION = 0x200000,
        PE_HUD_REPEL = 0x400000,
        PE_HUD_DAMAGE = 0x1000000,
    };

    // Profile files include each other at most this deep.
    static constexpr int kMaxProfileDepth = 16;
    // Files that one profile applies in all, its includes counted each time they are named: includes that
    // name files again and again (a damaged bundle) would otherwise apply them a number of times that
    // grows exponentially with the depth.
    static constexpr int kMaxProfileFiles = 64;
    // The renderer and screen of the device whose GPU is flagged small.
    static constexpr const char* kSmallGpuRenderer = "PowerVR_SGX_543";

    // The process-wide instance, null while none exists.
    static DeviceOptions* GetInstance();

    // Built-in defaults; becomes the process-wide instance.
    DeviceOptions();
    DeviceOptions(const DeviceOptions&) = delete;
    DeviceOptions& operator=(const DeviceOptions&) = delete;
    // Clears the process-wide instance.
    ~DeviceOptions();

    // Takes the video driver's renderer name, reads "GPUs.xml" and "MandatoryNormalMaps.keep" through
    // the engine device's file system and flags the small GPU.
    void LoadDeviceTables();
    // The view-distance level ("Camera Far settings").
    int GetViewDistanceLevel() const { return static_cast<int>(cameraFar); }

    // Applies the chain of profile files: the GPU's screen-size profile (or "GPU_5.xml"), the processor
    // class's, the memory class's, then the exact device's.
    void ApplyDeviceProfile();
    // Applies one profile file and the files it includes; false when it is missing, empty, not XML or
    // has no "attributes" root.
    bool LoadProfileFile(const char* fileName);
    // True when a mandatory normal-map name occurs in the (lower-case) file name.
    bool IsMandatoryNormalMap(const char* lowerCaseFileName) const;

    // The renderer name LoadDeviceTables took from the video driver (process-wide; tests set it).
    static const std::string& GetRendererName();
    static void SetRendererName(const std::string& name);

    // Applies "Use physics thread" at once. The physics world lies above the device options, so it
    // installs this switch while it exists; null removes it.
    static void SetPhysicsThreadSwitch(void (*setThreaded)(bool threaded));

    // Mesh batching of level objects; not set by profiles.
    bool batching = true;
    // "Geometry level": above 0 the file system prefers "_low" meshes and collision files.
    int geometryLevel = 0;
    // "Details level": scene nodes of low detail priority are dropped above 0, of medium above 1.
    int detailsLevel = 0;
    bool removeLevelEffects = false;   // "Remove Level Effects"
    bool removeEffectsWithRTT = false; // "Remove Effects With RTT"
    int lodStartLevel = 0;             // "LOD start level"
    float lodDistanceFactor = 1.0f;    // "LOD distance factor"
    // "Camera Far settings", read as an integer: the device's view-distance level. Level n (from 1) takes the
    // n-th fog and far-distance entry of a level's or a zone's quality list; 0 takes their own values.
    float cameraFar = 0.0f;
    bool shadows = true;                      // "Shadows"
    int maxDecals = 50;                       // "Max Decals"
    bool hardwareSkinning = false;            // "HardwareSkinning"
    int shadersLevel = 0;                     // "Shaders level"
    int psLevel = 0;                          // "PS level"
    int textureMinFilter = 1;                 // "Texture MIN filter"
    int anisotropy = 2;                       // "Anisotropy"
    int textureCompression = 0;               // "Texture compression"
    float animationStreamingCacheSize = 5.0f; // "Animation streaming cache size", megabytes
    int maxTextureSize = 0;                   // "Max texture size"
    int mipmapsToSkip = 0;                    // "Mipmaps to skip"
    int particlesBuffers = 0;                 // "Particles Buffers"
    bool useHugeFontsInGame = false;          // "Use huge size fonts for In-Game"; default by the screen
    bool enhanced3DSounds = true;             // "Enhanced 3D sounds"
    bool reverb = true;                       // "Reverb"
    bool usePhysicsThread = true;             // "Use physics thread"
    bool ragdollSimulationFull = true;        // "Ragdoll Simulation Full"
    bool lowGameplay = false;                 // "LowGameplay"
    bool postEffectsRefractedObjects = true;  // "Post Effects - Refracted Objects"
    uint32_t postEffects = 0xFFFFFFFFu;       // EPostEffect bits
    bool characterShadow = true;              // "CharacterShadow"
    bool smallGpu = false;                    // set only by LoadDeviceTables
    bool lowSounds = false;                   // "LowSounds"
    int soundLevel = 0;                       // "SoundLevel"
    // Set by the menu background code, read by the level and the scene manager; not set by profiles.
    bool runTimeSwitch = true;
    bool multiplayerPostEffects = true; // "Multiplayer Post Effects"
    std::vector<TGpuSet> gpuSets;
    std::vector<std::string> mandatoryNormalMaps;

private:
    // The walk of one profile's includes.
    struct SProfileWalk {
        // The files being applied that included the current one, top file first.
        std::vector<std::string> chain;
        int applied = 0;
    };

    // Applies the file within the walk. An include of a file in the chain is a cycle and is not followed,
    // nor one past the depth limit or the limit of files.
    bool LoadProfileFile(const char* fileName, SProfileWalk& walk);
    // Stores one setting by its name and applies its effects beyond the value.
    void ApplySetting(const char* name, const char* value);
    void LoadGpuTable();
    void LoadMandatoryNormalMaps();
};

// The view-distance level of the device's options; 0 while there are none.
inline int GetDeviceViewDistanceLevel() {
    const DeviceOptions* options = DeviceOptions::GetInstance();
    return options != nullptr ? options->GetViewDistanceLevel() : 0;
}
