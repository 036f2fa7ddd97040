#pragma once

#include <cstdint>

class CDataStream;
class CGameObject;
class IComponentData;

// Base of every behaviour of a game object. A behaviour is made for one component type id, knows
// its owner, the data object of its type (shared with the template, or its own) and an enabled flag.
// Every operation but Update does nothing here.
class IComponent {
public:
    explicit IComponent(CGameObject* owner) : m_owner(owner) {}
    IComponent(const IComponent&) = delete;
    IComponent& operator=(const IComponent&) = delete;
    virtual ~IComponent() = default;

    // Given a stream, a behaviour with a private record reads it; given null it uses the template's.
    virtual void CreateData(CDataStream* /*stream*/) {}
    virtual void Init() {}
    // The owner's model was replaced.
    virtual void OnNodesChanged() {}
    virtual void Reset() {}
    virtual void PreUpdate() {}
    virtual void Update(int elapsedMs) = 0;
    // A numbered message and its optional parameter block.
    virtual void OnMessage(int /*message*/, void* /*parameter*/) {}
    virtual int32_t GetTypeId() const { return -1; }
    virtual void OnSceneNodeLoaded() {}
    virtual void OnSceneNodeUnloaded() {}
    virtual void OnCollisionBegin(CGameObject* /*other*/) {}
    virtual void OnCollisionEnd(CGameObject* /*other*/) {}
    // True when the behaviour is switched off while its object is paralysed; the collision, health,
    // targetable and physics-object behaviours answer false and keep running.
    virtual bool HasNoSaveState() const { return true; }
    virtual void SaveState(CDataStream& /*stream*/) {}
    virtual void LoadState(CDataStream& /*stream*/) {}
    virtual void PostUpdate() {}
    virtual void SetEnabled(bool enabled) { m_enabled = enabled; }

    bool IsEnabled() const { return m_enabled; }
    CGameObject* GetOwner() const { return m_owner; }
    IComponentData* GetData() const { return m_data; }
    // The factory stores the data object after construction; it stays its holder's.
    void SetData(IComponentData* data) { m_data = data; }

protected:
    CGameObject* m_owner;
    IComponentData* m_data = nullptr;
    bool m_enabled = true;
};
