/*
 * Looks materials up by name and changes techniques or parameters on the ones found. Loading the
 * owner's node fills m_materialsByName, and until then name searches find nothing. The setters
 * resolve the name through FindMaterials and act at once; SetParameterAnimatedFloat also stores an
 * animation with its own references to the materials, which Update then steps until it ends.
 * Unloading the node drops both the map and the animations.
 */
#include "Objects/CMaterialComponent.h"

#include "Objects/CGameObject.h"

#include <algorithm>
#include <cctype>
#include <string>

using vantor::Ptr;
using vantor::video::CMaterial;
using vantor::video::CMaterialRenderer;

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative char values.
// The length must match, so "ALL" passes and "all " does not.
bool IsAllMaterials(std::string_view name) {
    return name.size() == 3 && std::tolower(static_cast<unsigned char>(name[0])) == 'a' &&
           std::tolower(static_cast<unsigned char>(name[1])) == 'l' &&
           std::tolower(static_cast<unsigned char>(name[2])) == 'l';
}

// Names from the scene files carry underscores where the designers' names have blanks, and one in place of a
// leading digit 0.
std::string MaterialSearchKey(std::string_view name) {
    std::string key(name);
    std::replace(key.begin(), key.end(), ' ', '_');
    // For example, "01 Roof" first becomes "01_Roof" and then "_1_Roof". A 0 further in stays.
    if (!key.empty() && key[0] == '0') {
        key[0] = '_';
    }
    return key;
}

// A string_view need not end in a zero byte, so a copy supplies the terminated string.
uint16_t ParameterOf(const CMaterial& material, std::string_view parameter) {
    return material.getMaterialRenderer()->getParameterID(std::string(parameter).c_str());
}

} // namespace

CMaterialComponent::~CMaterialComponent() {
    m_materialsByName.clear();
    m_animations.clear();
}

void CMaterialComponent::OnSceneNodeLoaded() {
    CollectNodeMaterials(m_materialsByName, m_owner->GetSceneNode().get());
}

void CMaterialComponent::OnSceneNodeUnloaded() {
    m_materialsByName.clear();
    m_animations.clear();
}

// The result counts what out held before as well, so it tells whether anything matched only when
// the caller passes an empty vector.
size_t CMaterialComponent::FindMaterials(std::string_view name, std::vector<Ptr<CMaterial>>& out) const {
    if (IsAllMaterials(name)) {
        for (const auto& entry : m_materialsByName) {
            out.push_back(entry.second);
        }
    } else {
        const auto found = m_materialsByName.find(MaterialSearchKey(name));
        if (found != m_materialsByName.end()) {
            out.push_back(found->second);
        }
    }
    return out.size();
}

template <class Set>
void CMaterialComponent::ForEachParameter(std::string_view material, std::string_view parameter, Set&& set) {
    std::vector<Ptr<CMaterial>> materials;
    FindMaterials(material, materials);
    for (const Ptr<CMaterial>& found : materials) {
        // The id is looked up anew for each material, because it comes from that material's own
        // renderer. One without the parameter is skipped and the rest are still set.
        const uint16_t id = ParameterOf(*found, parameter);
        if (id != CMaterialRenderer::kNoParameter) {
            set(*found, id);
        }
    }
}

void CMaterialComponent::SetTechnique(std::string_view material, std::string_view technique) {
    std::vector<Ptr<CMaterial>> materials;
    FindMaterials(material, materials);
    const std::string name(technique);
    for (const Ptr<CMaterial>& found : materials) {
        const uint8_t id = found->getMaterialRenderer()->getTechniqueID(name.c_str());
        if (id != CMaterialRenderer::kNoTechnique) {
            found->setTechnique(id);
        }
    }
}

void CMaterialComponent::SetParameter(std::string_view material, std::string_view parameter, float value) {
    ForEachParameter(material, parameter, [value](CMaterial& found, uint16_t id) {
        found.setParameterCvtFloat(id, 0, value);
    });
}

void CMaterialComponent::SetParameter(std::string_view material, std::string_view parameter,
                                      const vantor::core::vector3df& value) {
    ForEachParameter(material, parameter, [&value](CMaterial& found, uint16_t id) {
        found.setParameterCvtVector3(id, 0, value);
    });
}

void CMaterialComponent::SetParameter(std::string_view material, std::string_view parameter,
                                      vantor::video::SColor value) {
    ForEachParameter(material, parameter, [value](CMaterial& found, uint16_t id) {
        found.setParameterCvtColor(id, 0, value);
    });
}

void CMaterialComponent::SetParameterAnimatedFloat(std::string_view material, std::string_view parameter, float from,
                                                   float to, float duration) {
    sParameterMaterials animation;
    if (FindMaterials(material, animation.materials) == 0) {
        return;
    }
    animation.parameterId = ParameterOf(*animation.materials.front(), parameter);
    if (animation.parameterId == CMaterialRenderer::kNoParameter) {
        return;
    }
    for (const Ptr<CMaterial>& found : animation.materials) {
        found->setParameterCvtFloat(animation.parameterId, 0, from);
    }
    if (duration > 0.0f) {
        animation.from = from;
        animation.to = to;
        animation.duration = duration;
    } else {
        // The duration stays 0, so the next Update writes from, which now holds the target value,
        // and drops the animation.
        animation.from = to;
    }
    m_animations.push_back(std::move(animation));
}

void CMaterialComponent::Update(int elapsedMs) {
    const float dt = static_cast<float>(elapsedMs) * 0.001f;
    // Walking down from the end lets a finished animation be erased without shifting those still
    // to be visited.
    for (size_t i = m_animations.size(); i-- > 0;) {
        sParameterMaterials& animation = m_animations[i];
        if (animation.elapsed < animation.duration) {
            animation.elapsed = std::clamp(animation.elapsed + dt, 0.0f, animation.duration);
        }
        float value = animation.from;
        // From 2 to 6 over 4 seconds, 1 second in gives 2 + (1 / 4) * 4 = 3. A zero duration skips
        // the division and uses from.
        if (animation.duration != 0.0f) {
            value = animation.from + (animation.elapsed / animation.duration) * (animation.to - animation.from);
        }
        // With 0.4 of 0.5 seconds elapsed, a 200 ms update is clamped to 0.5, so value reaches to.
        // The zeroed duration then has the animation erased below, after this last value is
        // written.
        if (animation.elapsed >= animation.duration) {
            animation.from = value;
            animation.elapsed = 0.0f;
            animation.duration = 0.0f;
        }
        for (const Ptr<CMaterial>& material : animation.materials) {
            material->setParameterCvtFloat(animation.parameterId, 0, value);
        }
        if (animation.duration == 0.0f) {
            m_animations.erase(m_animations.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}
