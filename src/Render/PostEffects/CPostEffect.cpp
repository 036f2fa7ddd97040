/*
 * Draws a full-screen material pass and keeps the animated values that feed it. SetMaterial has to
 * come first, because parameter names are turned into ids through the material. AnimateParameter
 * then fills the map, Update moves its entries forward, and Render has ApplyParameters write them
 * into the material just before the draw. Save and Load carry the enabled bit and the map through
 * a stream and must keep the same field order.
 */
#include "Render/PostEffects/CPostEffect.h"

#include "Data/CDataStream.h"
#include "Data/GameTexture.h"
#include "Render/CPostEffectManager.h"

#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/IVideoDriver.h"

#include <cstdio>
#include <cstring>
#include <utility>

using vantor::Ptr;
using vantor::video::CMaterial;
using vantor::video::CMaterialRenderer;
using vantor::video::ITexture;

CPostEffect::~CPostEffect() = default;

void CPostEffect::SetEnabled(bool on) {
    m_flags = on ? m_flags | kEnabled : m_flags & ~kEnabled;
}

void CPostEffect::SetPersistent(bool on) {
    m_flags = on ? m_flags | kPersistent : m_flags & ~kPersistent;
}

void CPostEffect::BindInput(CPostEffectManager& manager, int32_t target, uint32_t clearFlags) {
    // When the push fails the clear is skipped too, as it would otherwise hit the target bound
    // before.
    if (!manager.PushTarget(target)) {
        return;
    }
    if (clearFlags != 0) {
        manager.GetDriver()->clearBuffers(clearFlags);
    }
}

void CPostEffect::UnbindInput(CPostEffectManager& manager) {
    if (vantor::video::IVideoDriver* driver = manager.GetDriver()) {
        driver->popRenderTarget();
    }
}

void CPostEffect::Render(CPostEffectManager& manager, int32_t input) {
    vantor::video::IVideoDriver* driver = manager.GetDriver();
    if (driver == nullptr || !m_material) {
        return;
    }
    driver->beginScene2D();
    SetTexture(m_texture0Id, manager.GetTarget(input).colorTexture.get());
    ApplyParameters();
    driver->setMaterial(m_material.get(), nullptr);
    manager.SetQuadVertices(manager.GetSize(), manager.GetSize(), manager.GetViewportSize());
    manager.DrawQuad();
    driver->endScene2D();
}

void CPostEffect::SetMaterial(const Ptr<CMaterial>& material) {
    m_material = material;
    // Ids belong to one material, so this is looked up again on each change. With a null material
    // it becomes kNoParameter, which SetTexture ignores.
    m_texture0Id = FindParameter("texture0");
}

void CPostEffect::ApplyParameters() {
    if (!m_material) {
        return;
    }
    for (const auto& [key, animation] : m_animations) {
        // The map is sorted by key, so the first private key ends the walk: of the keys 3, 7 and
        // 1001 only 3 and 7 reach the material.
        if (key >= kFirstPrivateKey) {
            break;
        }
        // A negative key (only a damaged checkpoint holds one) names no parameter.
        if (key >= 0) {
            m_material->setParameterFloat(static_cast<uint16_t>(key), 0, animation.GetValue());
        }
    }
}

void CPostEffect::Update(float seconds) {
    if (!IsEnabled()) {
        return;
    }
    for (auto& [key, animation] : m_animations) {
        // Finished and constant entries have elapsed and duration 0 and are skipped here.
        if (!(animation.elapsed < animation.duration)) {
            continue;
        }
        const float t = animation.elapsed + seconds;
        // Keeps elapsed within 0 to duration, so a long frame cannot overshoot the end value and a
        // negative step cannot go before the start.
        animation.elapsed = t > animation.duration ? animation.duration : (t > 0.0f ? t : 0.0f);
        if (animation.elapsed >= animation.duration) {
            // The value must be read before duration is cleared. With from 2, to 6 and elapsed =
            // duration = 1 it is 2 + 1 x 4 = 6; stored in from, it is what GetValue returns once
            // duration is 0.
            animation.from = animation.GetValue();
            animation.elapsed = 0.0f;
            animation.duration = 0.0f;
        }
    }
}

void CPostEffect::AnimateParameter(const char* name, float from, float to, float seconds) {
    if (name == nullptr) {
        return;
    }
    int32_t key = FindParameter(name);
    // The material is asked first, so fBlurStep goes to the private key only when the material has
    // no parameter of that name.
    if (key == CMaterialRenderer::kNoParameter) {
        if (std::strcmp(name, "fBlurStep") != 0) {
            return;
        }
        key = kBlurStepKey;
    }
    sVarAnim& animation = GetAnimation(key);
    // The negated test also catches NaN. The end value goes into from, because GetValue returns
    // from while duration is 0.
    if (!(seconds > 0.0f)) {
        animation.from = to;
        animation.elapsed = 0.0f;
        animation.duration = 0.0f;
        return;
    }
    // GetValue still needs the old to, elapsed and duration, so this line comes before they are
    // overwritten. An animation from 0 to 10 interrupted halfway restarts at 5; an entry just made
    // starts at 0.
    animation.from = from == kFromCurrentValue ? animation.GetValue() : from;
    animation.to = to;
    animation.duration = seconds;
    animation.elapsed = 0.0f;
}

void CPostEffect::Save(CDataStream& stream) {
    if (!IsPersistent()) {
        // Load reads this single byte as an absent block and stops there, which keeps reader and
        // writer in step.
        stream.WriteByte(0);
        return;
    }
    stream.WriteByte(1);
    stream.WriteByte(IsEnabled() ? 1 : 0);
    // The count is one byte: a map beyond 255 entries keeps its first 255, so that the reader stays in step.
    const std::size_t count = m_animations.size() < 0xFF ? m_animations.size() : 0xFF;
    stream.WriteUByte(static_cast<unsigned char>(count));
    std::size_t written = 0;
    for (const auto& [key, animation] : m_animations) {
        // With count 2 the test passes at 0 and 1 and breaks at 2, after two entries. As the map
        // is in key order, the lowest keys are the ones kept.
        if (written++ == count) {
            break;
        }
        stream.WriteInt(key);
        stream.WriteFloat(animation.from);
        stream.WriteFloat(animation.to);
        stream.WriteFloat(animation.elapsed);
        stream.WriteFloat(animation.duration);
    }
}

int32_t CPostEffect::Load(CDataStream& stream) {
    unsigned char present = 0;
    stream.ReadByte(&present);
    if (present == 0) {
        return 1;
    }
    unsigned char enabled = 0;
    unsigned char count = 0;
    stream.ReadFields(enabled, count);
    // Entries are gathered in a local map because the overrun is checked only after the last read.
    // A repeated key keeps its later entry.
    Animations loaded;
    for (int i = 0; i < count; ++i) {
        int32_t key = 0;
        sVarAnim animation;
        stream.ReadFields(key, animation.from, animation.to, animation.elapsed, animation.duration);
        loaded[key] = animation;
    }
    // A block cut short changes nothing.
    if (stream.HasOverrun()) {
        return 1;
    }
    // The map is replaced as a whole, not merged: entries the stream lacks are gone afterwards.
    if (count != 0) {
        m_animations = std::move(loaded);
    }
    // The call is virtual, so an override reacts as well: the DOF drops its focus node when the
    // loaded state switches it off.
    SetEnabled(enabled != 0);
    return 1;
}

float CPostEffect::GetAnimatedValue(int32_t key, float fallback) const {
    // Uses find because GetAnimation would add a zero entry for a missing key.
    const auto found = m_animations.find(key);
    return found != m_animations.end() ? found->second.GetValue() : fallback;
}

uint16_t CPostEffect::FindParameter(const char* name) const {
    if (!m_material || !m_material->getMaterialRenderer()) {
        return CMaterialRenderer::kNoParameter;
    }
    return m_material->getMaterialRenderer()->getParameterID(name);
}

void CPostEffect::SetTexture(uint16_t id, ITexture* texture) {
    if (m_material && id != CMaterialRenderer::kNoParameter) {
        m_material->setParameterTexture(id, 0, texture);
    }
}

void CPostEffect::SetTextureParameter(const char* name, ITexture* texture) {
    SetTexture(FindParameter(name), texture);
}

void CPostEffect::SetFloat(uint16_t id, float value) {
    if (m_material && id != CMaterialRenderer::kNoParameter) {
        m_material->setParameterFloat(id, 0, value);
    }
}

void CPostEffect::SetVector2(uint16_t id, const vantor::core::vector2df& value) {
    if (m_material && id != CMaterialRenderer::kNoParameter) {
        m_material->setParameterVector2(id, 0, value);
    }
}

void CPostEffect::SetVector3(uint16_t id, const vantor::core::vector3df& value) {
    if (m_material && id != CMaterialRenderer::kNoParameter) {
        m_material->setParameterVector3(id, 0, value);
    }
}

void CPostEffect::SetVector4(uint16_t id, const float (&value)[4]) {
    if (m_material && id != CMaterialRenderer::kNoParameter) {
        m_material->setParameterVector4(id, 0, value);
    }
}

Ptr<ITexture> CPostEffect::LoadEffectTexture(const char* fileName, vantor::video::E_TEXTURE_WRAP wrap) {
    Ptr<ITexture> texture = LoadGameTexture(fileName, false);
    if (!texture) {
        return nullptr;
    }
    texture->setMinFilter(vantor::video::ETFT_LINEAR);
    texture->setMagFilter(vantor::video::ETFT_LINEAR);
    for (uint32_t axis = 0; axis < 3; ++axis) {
        texture->setWrap(axis, wrap);
    }
    return texture;
}

void CPostEffect::SetTexture1(const char* fileName) {
    SetTextureN(fileName, 1);
}

void CPostEffect::SetTextureN(const char* fileName, int32_t n) {
    if (fileName == nullptr) {
        return;
    }
    const Ptr<ITexture> texture = LoadEffectTexture(fileName, vantor::video::ETW_CLAMP_TO_EDGE);
    if (!texture) {
        return;
    }
    texture->setAnisotropy(0.0f);
    char name[24];
    // The longest number, -2147483648, gives 7 + 11 characters and the terminator, 19 bytes, which
    // fit the buffer.
    std::snprintf(name, sizeof name, "texture%d", static_cast<int>(n));
    SetTextureParameter(name, texture.get());
}
