#pragma once

#include <cstdint>
#include <vector>

namespace vantor::scene {
class ISceneNode;
}

// The record the game hangs on an engine scene node (its game-data pointer): the node's render marks, which
// the game's scene manager reads to file the node into its own lists. Records are owned by the running level
// and go with it; nodes only point at them.
struct TGameData {
    // Bits of flags.
    enum EFlag : uint32_t {
        FOREGROUND = 0x1,         // first-person objects, drawn with the foreground field of view
        SCREEN_COPY = 0x2,        // drawn after the screen copy, which they sample
        LEVEL_LIGHT = 0x4,        // a secondary light, chosen only for meshes that allow secondary lights
        LIGHT_LINK_KEY = 0x8,     // the mesh may use secondary lights and blend two lights
        MARKED_LIGHT = 0x10,      // a dynamic light of the driver
        SCREEN_COPY_ORDER = 0x20, // with 0x01 or 0x02: the first post-effect pass runs before these objects
        SHADOW_PLANE = 0x40,      // a character shadow plane
        GROUND_LAYER = 0x80,      // a ground layer ("GroundLayer_" nodes)
    };

    virtual ~TGameData() = default;
    virtual void OnAttach() {}
    virtual void OnDetach() {}

    // The record's kind: 0 a plain node record, 1 a light record (TGameDataLightMat: the material's listed
    // lights are used), 2 a bone record (TGameDataBone).
    int32_t mode = 0;
    uint32_t flags = 0;
};

// The light-link record the game hangs on a material (its game-data pointer): the node's light-link
// flag and the level lights its "light=" lines name. The level keeps one record per distinct value.
struct TGameDataLightMat : TGameData {
    TGameDataLightMat();
    // A copy is a record of its own: it takes the values and a creation serial of its own.
    TGameDataLightMat(const TGameDataLightMat& other);
    TGameDataLightMat& operator=(const TGameDataLightMat& other);
    bool operator==(const TGameDataLightMat& other) const { return flags == other.flags && lights == other.lights; }
    // The order of the level's set of records: fewer lights first; with as many, the lights compared from the
    // last towards the first by their nodes' creation order (never their addresses, which differ from run to
    // run); with the same lights, the smaller flags (as signed). The kind is no part of it.
    bool operator<(const TGameDataLightMat& other) const;

    // The record's place in the order of creation: render sorting breaks ties between materials by it.
    uint64_t GetCreationSerial() const { return m_creationSerial; }

    // Not counted: the level's light list holds the nodes.
    std::vector<vantor::scene::ISceneNode*> lights;

private:
    uint64_t m_creationSerial;
};

class CRagdoll;

// The record of a bone node that a ragdoll's limb drives: the skeleton leaves it to the limb while it simulates.
struct TGameDataBone : TGameData {
    static constexpr int32_t kMode = 2;
    TGameDataBone() { mode = kMode; }

    int32_t kept = 0;
    CRagdoll* ragdoll = nullptr;
};

// The node's record, or null.
TGameData* GetNodeGameData(const vantor::scene::ISceneNode& node);
