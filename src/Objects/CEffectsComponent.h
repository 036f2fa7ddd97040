#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <vector>

class CComponentBuiltinEffect;
class CComponentEffects;
class CPSEffect;

// The behaviour of component type id 146: a numbered list of particle effects that play on named nodes
// of the object. Effects start and stop by index: from level scripts, from the track events of the
// object's animation states (message 9: 50 starts, 51 stops, 52 leaves the effect where it is) and from
// other components. Instances come from the level's effect pools and go back when they are released.
class CEffectsComponent : public IComponent {
public:
    // Track events of the object's states that act on an effect.
    static constexpr int32_t kEventStart = 50;
    static constexpr int32_t kEventStop = 51;
    static constexpr int32_t kEventDetach = 52;

    // One entry of the list. Its instance is kept by handle: once the pool has taken the instance back
    // (a respawn gives everything back), the entry finds nothing and counts as released.
    struct TEffect {
        enum EState : int16_t { PLAYING = 0, STOPPED = 1, RELEASED = 2 };
        EffectHandle instance;
        // The level's effect pool of the entry's name; -1 when it has none.
        int16_t poolIndex = -1;
        int16_t state = RELEASED;
    };

    explicit CEffectsComponent(CGameObject* owner) : IComponent(owner) {}
    ~CEffectsComponent() override;

    // Makes the record, then counts one more user of every entry's effect pool and sizes the list.
    void CreateData(CDataStream* stream) override;
    void Init() override;
    // Releases stopped entries whose particles have all died and playing entries whose effect finished.
    void Update(int elapsedMs) override;
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return COMPONENT_EFFECTS; }
    // Starts the entries that start with the object.
    void OnSceneNodeLoaded() override;
    void OnSceneNodeUnloaded() override;
    // A byte count and, per saved entry, its index and whether it plays.
    void SaveState(CDataStream& stream) override;
    // Each saved entry plays (started at once) or stops as it was saved.
    void LoadState(CDataStream& stream) override;
    // A built-in effect (type 174) becomes the one entry of an own record.
    void SetConfiguration(IComponentData* config, bool owned, CZone* zone) override;
    virtual void SetSingleEffect(const CComponentBuiltinEffect& effect);

    // Nothing for an index out of range, an entry marked to skip on low-end devices on such a device,
    // or an entry already playing. A stopped entry resumes or restarts its instance; a released one takes
    // an instance from its pool. Immediate drops the emitters' start delays.
    void StartEffect(int32_t index, bool immediate);
    // A playing entry stops emitting; its particles live on.
    void StopEffect(int32_t index);
    void StopAllEffects();
    // Effect n shown at the position, its up axis along the normal (started first when it does not play).
    void ShowEffectAt(int32_t index, const vantor::core::vector3df& position, const vantor::core::vector3df& normal);
    // Effect n hidden; it keeps its instance.
    void HideEffect(int32_t index);
    // Stops every entry that does not start with the object and drops its particles at once.
    void StopManualEffects();
    // Ends an entry's instance: left to die out with the effects manager when it fades out and still has
    // particles, else removed at once. Callers pass a valid index.
    void DropEffect(int32_t index);
    // Hands the instance to the effects manager whatever its flags. Callers pass a valid index.
    void ReleaseEffect(int32_t index);
    // The instance stays where it is while the object moves on.
    void DetachEffect(int32_t index);
    void SetClipPlane(int32_t index, const vantor::core::vector3df& point, const vantor::core::vector3df& normal);
    void ClearClipPlane(int32_t index);
    // The node below which the entries' nodes are looked up; null: the object's node.
    void SetAttachNode(const vantor::Ptr<vantor::scene::ISceneNode>& node) { m_attachNode = node; }

    const std::vector<TEffect>& GetEffects() const { return m_effects; }
    const CComponentEffects* GetEffectsData() const;

private:
    // What CreateData does once the record is there.
    void PrepareEffects();
    bool IsIndex(int32_t index) const { return index >= 0 && static_cast<size_t>(index) < m_effects.size(); }

    vantor::Ptr<vantor::scene::ISceneNode> m_attachNode;
    std::vector<TEffect> m_effects;
};
