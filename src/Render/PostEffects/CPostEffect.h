#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector2d.h"
#include "vantor/core/vector3d.h"
#include "vantor/video/E_TEXTURE_WRAP.h"

#include <cstdint>
#include <limits>
#include <map>

class CDataStream;
class CPostEffectManager;

namespace vantor::video {
class CMaterial;
class ITexture;
} // namespace vantor::video

// One animated value of a post effect (times in seconds). While no animation runs (duration 0), from is the value.
struct sVarAnim {
    float from = 0.0f;
    float to = 0.0f;
    float elapsed = 0.0f;
    float duration = 0.0f;

    // from + elapsed / duration x (to - from) while an animation runs, else from.
    float GetValue() const { return duration != 0.0f ? from + elapsed / duration * (to - from) : from; }
};

// The base of every post effect, and itself a complete effect: it holds the effect's material, its enabled and
// persistent bits, and a map of animated values by key. A key below 1000 is a material parameter id, written into
// the material before each pass; keys of 1000 and above are values of the effect's own (1001 is the DOF blur step,
// "fBlurStep").
//
// The base pass draws the input target through the material over the screen quad into the current target; the
// effects override what they need. Only the DOF is persistent: its state goes into checkpoints.
class CPostEffect {
public:
    // Flag bits.
    static constexpr uint32_t kEnabled = 0x1;
    static constexpr uint32_t kPersistent = 0x2;
    // Keys from here on are the effect's own values.
    static constexpr int32_t kFirstPrivateKey = 1000;
    static constexpr int32_t kBlurStepKey = 1001;
    // AnimateParameter's start value that means "from the current value".
    static constexpr float kFromCurrentValue = std::numeric_limits<float>::max();

    using Animations = std::map<int32_t, sVarAnim>;

    CPostEffect() = default;
    virtual ~CPostEffect();
    CPostEffect(const CPostEffect&) = delete;
    CPostEffect& operator=(const CPostEffect&) = delete;

    virtual void SetEnabled(bool on);
    // Pushes the manager's target on the driver's stack at the manager's size, clearing the buffers of the
    // flags (none for 0).
    virtual void BindInput(CPostEffectManager& manager, int32_t target, uint32_t clearFlags);
    // Pops the driver's current target.
    virtual void UnbindInput(CPostEffectManager& manager);
    // One full-screen pass of the material with the input target's colour as "texture0".
    virtual void Render(CPostEffectManager& manager, int32_t input);
    virtual void SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material);
    // Writes every animated material value.
    virtual void ApplyParameters();
    // Advances the running animations while the effect is on; a finished one holds its end value.
    virtual void Update(float seconds);
    // Animates the named material parameter (or "fBlurStep") from a value (kFromCurrentValue: from where it is)
    // to another over the seconds; 0 seconds or less sets it at once. A name the material lacks is ignored.
    virtual void AnimateParameter(const char* name, float from, float to, float seconds);
    // A persistent effect writes byte 1, its enabled byte, the entry count and the entries; another writes 0.
    virtual void Save(CDataStream& stream);
    // Reads what Save wrote; an entry count of 0 keeps the current animations. Answers 1.
    virtual int32_t Load(CDataStream& stream);

    // Loads the file (without the device's sampling settings), clamps and filters it linearly, and makes it the
    // material's "texture1" (SetTexture1) or "texture<n>" (SetTextureN); nothing when the file cannot be loaded.
    void SetTexture1(const char* fileName);
    void SetTextureN(const char* fileName, int32_t n);
    // Sets the material's texture parameter of the name (nothing when the material has none); the manager binds
    // its targets and depth texture with it.
    void SetTextureParameter(const char* name, vantor::video::ITexture* texture);

    bool IsEnabled() const { return (m_flags & kEnabled) != 0; }
    bool IsPersistent() const { return (m_flags & kPersistent) != 0; }
    uint32_t GetFlags() const { return m_flags; }
    const vantor::Ptr<vantor::video::CMaterial>& GetMaterial() const { return m_material; }
    const Animations& GetAnimations() const { return m_animations; }
    // The current value of the key's entry; fallback without one.
    float GetAnimatedValue(int32_t key, float fallback) const;

protected:
    void SetPersistent(bool on);
    // The key's entry, made (all zero) when missing.
    sVarAnim& GetAnimation(int32_t key) { return m_animations[key]; }
    // The material's id of the parameter; CMaterialRenderer::kNoParameter without a material or parameter.
    uint16_t FindParameter(const char* name) const;
    // Set a parameter of the material by id; nothing without a material or for an absent parameter.
    void SetTexture(uint16_t id, vantor::video::ITexture* texture);
    void SetFloat(uint16_t id, float value);
    void SetVector2(uint16_t id, const vantor::core::vector2df& value);
    void SetVector3(uint16_t id, const vantor::core::vector3df& value);
    void SetVector4(uint16_t id, const float (&value)[4]);
    // A fixed texture file of the effect, filtered linearly and wrapped as asked on all three axes; null when it
    // cannot be loaded.
    static vantor::Ptr<vantor::video::ITexture> LoadEffectTexture(const char* fileName,
                                                                  vantor::video::E_TEXTURE_WRAP wrap);

    uint32_t m_flags = 0;
    vantor::Ptr<vantor::video::CMaterial> m_material;
    Animations m_animations;
    // "texture0", the input of the base pass.
    uint16_t m_texture0Id = 0xFFFF;
};
