#pragma once

#include "Objects/IComponent.h"
#include "Render/CollectNodeMaterials.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/SColor.h"

#include <cstdint>
#include <string_view>
#include <vector>

class CComponentMaterial;

// The behaviour of component type 148: lets level scripts restyle one object's model at run time. It knows
// the materials of the owner's static mesh nodes by name while the owner's scene node is loaded; a material
// is addressed by its name or, with "all" in any case, every material at once. It switches techniques, sets
// parameters and animates float parameters from one value to another over a time.
class CMaterialComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 148;

    // One running float animation of a parameter on a set of materials.
    struct sParameterMaterials {
        // The start value; after the end, the final value.
        float from = 0.0f;
        float to = 0.0f;
        // Seconds.
        float elapsed = 0.0f;
        // Seconds; 0 marks a finished animation, which the next update applies once and drops.
        float duration = 0.0f;
        uint16_t parameterId = 0;
        std::vector<vantor::Ptr<vantor::video::CMaterial>> materials;
    };

    explicit CMaterialComponent(CGameObject* owner) : IComponent(owner) {}
    ~CMaterialComponent() override;

    // Steps every animation, the last stored first, so that of two animations of one parameter the first
    // stored is applied last and wins.
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }
    void OnSceneNodeLoaded() override;
    // Forgets every material and animation until the node is loaded again.
    void OnSceneNodeUnloaded() override;

    // Appends the materials the name addresses: every one for "all" in any case; else the one whose name
    // equals the name with each blank, and a leading "0", turned into an underscore. Returns the size of out.
    size_t FindMaterials(std::string_view name, std::vector<vantor::Ptr<vantor::video::CMaterial>>& out) const;
    // The technique of that name of each matching material's renderer; a name the renderer lacks leaves it.
    void SetTechnique(std::string_view material, std::string_view technique);
    // Element 0 of the named parameter of each matching material that has it, with the converting setters.
    void SetParameter(std::string_view material, std::string_view parameter, float value);
    void SetParameter(std::string_view material, std::string_view parameter, const vantor::core::vector3df& value);
    void SetParameter(std::string_view material, std::string_view parameter, vantor::video::SColor value);
    // Sets the parameter of every matching material to from at once and animates it to to over the duration
    // (seconds); a duration of 0 or less sets to at the next update. Nothing when no material matches or the
    // first one's renderer lacks the parameter.
    void SetParameterAnimatedFloat(std::string_view material, std::string_view parameter, float from, float to,
                                   float duration);

    const std::vector<sParameterMaterials>& GetAnimations() const { return m_animations; }
    const NodeMaterialMap& GetMaterialsByName() const { return m_materialsByName; }

private:
    // Runs set(material, parameter id) on each matching material whose renderer has the parameter.
    template <class Set> void ForEachParameter(std::string_view material, std::string_view parameter, Set&& set);

    std::vector<sParameterMaterials> m_animations;
    NodeMaterialMap m_materialsByName;
};
