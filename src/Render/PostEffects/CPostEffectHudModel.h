#pragma once

#include "Render/PostEffects/CPostEffect.h"

#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/scene/ISceneNode.h"

#include <vector>

class CVeskSceneManager;

// Effects 21, 22 and 24: a game object's 3-D model drawn over the frame with a camera of its own (slow motion,
// repel, damage). Its materials read the frame through "ScreenTexture", bound to the effect's input target, so
// the model covers what should stay visible; nothing else is drawn. The object comes from the level (through the
// frame host, CreateHudObject) and stays the level's: the effect keeps its handle and its scene node, which hangs
// hidden under the global root except while the effect draws it.
class CPostEffectHudModel : public CPostEffect {
public:
    // The material techniques: 0 on the external display, 1 or 2 on the device by orientation, 3 for every second
    // draw of a frame.
    static constexpr uint8_t kExternalDisplayTechnique = 0;
    static constexpr uint8_t kSecondDrawTechnique = 3;

    explicit CPostEffectHudModel(CVeskSceneManager* sceneManager) : m_sceneManager(sceneManager) {}
    // Takes the node out of the scene graph; the object itself is the level's.
    ~CPostEffectHudModel() override;

    // Pushes the target as the base does and binds its colour texture to every material's "ScreenTexture".
    void BindInput(CPostEffectManager& manager, int32_t target, uint32_t clearFlags) override;
    // Draws the model with the effect's camera (when it has an object), and counts a HUD draw either way.
    void Render(CPostEffectManager& manager, int32_t input) override;
    void ApplyParameters() override {}
    // Makes the object of the template the first time (a template the level cannot make leaves the effect without
    // one), and takes the camera.
    virtual void SetHudObject(const vantor::Ptr<vantor::scene::ICameraSceneNode>& camera, int32_t templateId);
    // Forgets the object and its node without touching them, and drops the materials (the manager keeps the effect
    // over a loading screen while the level and its objects go).
    void ForgetHudObject();

    bool HasHudObject() const { return m_node != nullptr; }
    // The level's handle of the object (0 without one), for the level to play its animations.
    uint64_t GetHudObjectHandle() const { return m_objectHandle; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetHudNode() const { return m_node; }
    const vantor::Ptr<vantor::scene::ICameraSceneNode>& GetCamera() const { return m_camera; }
    const std::vector<vantor::Ptr<vantor::video::CMaterial>>& GetMaterials() const { return m_materials; }

private:
    CVeskSceneManager* m_sceneManager;
    uint64_t m_objectHandle = 0;
    vantor::Ptr<vantor::scene::ISceneNode> m_node;
    vantor::Ptr<vantor::scene::ICameraSceneNode> m_camera;
    std::vector<vantor::Ptr<vantor::video::CMaterial>> m_materials;
    // Each material's "ScreenTexture" id, by list index.
    std::vector<uint16_t> m_screenTextureIds;
};
