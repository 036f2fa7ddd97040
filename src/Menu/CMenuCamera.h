#pragma once

#include "Menu/IMenuObject.h"
#include "Objects/Records/CComponentBase.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/stringc.h"

#include <cstdint>
#include <map>
#include <utility>

namespace vantor::scene {
class CCameraSceneNode;
}

// The record of a menu camera, in stream order: its placement and a name that is only logged.
struct CTemplateMenuCamera {
    CComponentBase base;
    vantor::core::stringc name;
    static constexpr auto Fields() {
        using T = CTemplateMenuCamera;
        return RecordFields<&T::base, &T::name>();
    }
};

// A camera of the menu scene placed by its record: it looks along its rotated +Y axis with +Z up, and its
// field of view fits the device's screen (a table of known screens, else scaled from the menu's 3:2).
// Enabled, it is the scene's active camera.
class CMenuCamera : public IMenuObject {
public:
    static constexpr int32_t kKind = 3006;

    CMenuCamera();
    ~CMenuCamera() override;

    bool Load(CDataStream& stream) override;
    void Update(int /*dtMs*/) override {}
    void SetEnabled(bool enabled) override;

    // The factor of the field of view for a screen of that many pixels.
    float FovFactor(int32_t width, int32_t height) const;
    // The vertical field of view in degrees for a screen of that many pixels: factor × height / width.
    float FieldOfViewDegrees(int32_t width, int32_t height) const;
    const vantor::Ptr<vantor::scene::CCameraSceneNode>& GetCameraNode() const { return m_cameraNode; }

private:
    void BuildFovTable();

    vantor::Ptr<vantor::scene::CCameraSceneNode> m_cameraNode;
    std::map<std::pair<int32_t, int32_t>, float> m_fovTable;
};
