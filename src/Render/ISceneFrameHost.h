#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <optional>

namespace vantor::scene {
class ICameraSceneNode;
struct SViewFrustum;
} // namespace vantor::scene

class CPostEffectManager;

// A game object the level makes for a HUD-model post effect: built from its template without a zone, initialised,
// with its scene node loaded. The level keeps the object; the handle names it for the level, the node is its scene
// node. No node means the level could not make it.
struct SHudObject {
    uint64_t handle = 0;
    vantor::Ptr<vantor::scene::ISceneNode> node;
};

// What the game's frame and its post effects ask of the running level. The level lies above the rendering, so while it
// runs it installs itself as the frame's host (SetSceneFrameHost); without a host the frame runs without these: no
// physics step, post effects, queued lines, zones or occluders, and the default foreground field of view.
// The defaults below are those of a host that has none of them.
class ISceneFrameHost {
public:
    virtual ~ISceneFrameHost() = default;

    // The frame's physics step, started on the physics worker while the frame draws when it is due.
    virtual bool IsPhysicsStepDue() { return false; }
    virtual void StartPhysicsStep() {}
    // The level's post-effect manager; null when it has none.
    virtual CPostEffectManager* GetPostEffectManager() { return nullptr; }
    // Draws the level's queued 3-D lines after the world.
    virtual void DrawQueuedLines() {}
    // The camera's frustum of the frame: the zone manager finds the camera's zone and the zone and portal frusta
    // visible from it, and resets the occluder selection.
    virtual void UpdateCameraZone(const vantor::scene::SViewFrustum& /*cameraFrustum*/) {}
    // The frame's active camera (the HUD takes its position and view direction).
    virtual void SetViewCamera(vantor::scene::ICameraSceneNode* /*camera*/) {}
    // True when an active occluder of the frame hides the box.
    virtual bool IsBoxOccluded(const vantor::core::aabbox3df& /*box*/) { return false; }
    // True when the level's world blocks the line from one point to another (the glow of a corona is hidden
    // behind it). A host without a world sees nothing through it.
    virtual bool IsLineOfSightBlocked(const vantor::core::vector3df& /*from*/, const vantor::core::vector3df& /*to*/) {
        return true;
    }
    // Empties the level's occluder selection.
    virtual void ResetOccluderSelection() {}
    // The offset (radians) the first-person foreground adds to the camera's field of view: the current weapon's,
    // or defaultOffset without a local player; none keeps the camera's field of view.
    virtual std::optional<float> GetForegroundFovOffset(float defaultOffset) { return defaultOffset; }
    // The object of a HUD-model post effect, made by the level's object library from the template.
    virtual SHudObject CreateHudObject(int32_t /*templateId*/) { return {}; }
};

// The host of the game's frame; null while none is installed.
ISceneFrameHost* GetSceneFrameHost();
void SetSceneFrameHost(ISceneFrameHost* host);
