#include "tools/bundle/SampleScene.h"

#include "tools/bdae/AnimationDatabase.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tools {

namespace {

// A four-second loop: the left panel turns once about its axis (float angles), the right one bobs up and down
// (16-bit positions in 8-bit frames) and the key light pulses.
SAnimationDescription SampleMeshAnimation() {
    const auto keys = [](int32_t type, int32_t timeEncoding, std::vector<int32_t> times, std::vector<float> values,
                         EKeyStorage storage) {
        SSamplerDescription sampler;
        sampler.channelType = type;
        sampler.timeEncoding = timeEncoding;
        sampler.times = std::move(times);
        sampler.values = std::move(values);
        sampler.storage = storage;
        return sampler;
    };
    SAnimationDescription animation;
    animation.wholeAnimation = {"idle", 0, 4000};
    animation.clips = {{"idle", 0, 4000}};

    STrackDescription spin;
    spin.name = "left-spin";
    spin.target = "left";
    spin.samplers.push_back(keys(8, 4, {0, 2000, 4000}, {0, 3.14159265f, 6.2831853f}, EKeyStorage::Float));
    spin.targetInfo = true;
    spin.componentMask = 4;
    spin.componentCount = 3;
    spin.defaultValue = FloatBytes({0, 0, 1});

    STrackDescription bob;
    bob.name = "right-bob";
    bob.target = "right";
    bob.samplers.push_back(keys(3, 1, {0, 60, 120}, {0, 100, 0}, EKeyStorage::Short));
    bob.quantization = 1;
    bob.scales = {0.002f};
    bob.offsets = {0.5f};
    bob.targetInfo = true;
    bob.componentMask = 2;
    bob.componentCount = 3;
    bob.defaultValue = FloatBytes({1.2f, 0.5f, 5});

    STrackDescription pulse;
    pulse.name = "key-pulse";
    pulse.target = "key";
    pulse.samplers.push_back(keys(20, 4, {0, 2000, 4000}, {1.6f, 0.9f, 1.6f}, EKeyStorage::Float));

    animation.tracks = {spin, bob, pulse};
    return animation;
}

} // namespace

// The game's frame lights each panel with the light it chooses for it through the effect's "L0_*" parameters.
// (Lights of scene databases have no range yet: among several, the frame's choice would not follow their
// distances.)
SMeshDatabaseSource SampleSceneSource() {
    SMeshDatabaseSource source;
    source.meshes = {MakeGridMesh("wall", 8, 4.0f), MakeGridMesh("tile", 4, 1.5f)};
    source.materials = {
        {"red", {0.9f, 0.2f, 0.2f, 1}}, {"green", {0.2f, 0.8f, 0.3f, 1}}, {"blue", {0.2f, 0.3f, 0.9f, 1}}};
    // The key light hangs before the backdrop's upper left corner, just in front of the tiles, and falls off
    // fast, so that the backdrop shows its glow.
    source.lights = {{"key", 1, 0xFFFFF0E0u, 1.6f, {1, 0, 0.1f}}};
    source.cameras = {{"view", 1.0f, 320.0f / 480.0f, 0.1f, 100.0f}};
    source.nodes = {{"backdrop", {0, 0, 8}, {0, 0, 0, 1}, 0, {2}},
                    {"left", {-1.2f, -0.5f, 5}, {0, 0, 0, 1}, 1, {0}},
                    {"right", {1.2f, 0.5f, 5}, {0, 0, 0, 1}, 1, {1}},
                    {"key-light", {-1.5f, 1.5f, 4.5f}, {0, 0, 0, 1}, -1, {}, 0},
                    {"camera", {0, 0, 0}, {0, 0, 0, 1}, -1, {}, -1, 0}};
    // A small fountain of green quads rises between the two tiles (a P particle effect of a kind-8 instance).
    SPSystemSource sparks;
    sparks.uid = "sparks";
    sparks.emitterSizes = {0.2f, 0.05f, 0.2f};
    sparks.birthRate = 30.0f;
    sparks.maxParticles = 64;
    sparks.life = 1.5f;
    sparks.targetSize = 0.12f;
    sparks.sizeFadeTime = 0.5f;
    sparks.speed = 0.6f;
    sparks.direction = {0, 1, 0};
    sparks.directionVariation = 0.15f;
    source.pParticleSystems = {sparks};
    SNodeSource fountain;
    fountain.id = "fountain";
    fountain.position = {0, -0.4f, 4.5f};
    fountain.pParticleSystems = {{"sparks", {}, {{"green", 1}}}};
    source.nodes.push_back(fountain);
    source.texture = "panel.png";
    source.animation = SampleMeshAnimation();
    return source;
}

// A checker of two brightnesses, so that a picture shows the texture.
PngFileWriter SamplePanelTexture() {
    constexpr uint32_t kSide = 64;
    std::vector<uint16_t> samples;
    samples.reserve(kSide * kSide * 3);
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide; ++x) {
            const uint16_t value = ((x / 8 + y / 8) % 2) == 0 ? 255 : 150;
            samples.insert(samples.end(), {value, value, value});
        }
    }
    return PngFileWriter(kSide, kSide, 2, 8, std::move(samples));
}

} // namespace tools
