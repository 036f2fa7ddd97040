#pragma once

#include <cstdint>

class CDataStream;
class CGameObject;
class CZone;
class IComponentData;

// Base of every behaviour of a game object. A behaviour is made for one component type id, knows
// its owner, the data object of its type (shared with the template, or its own) and an enabled flag.
// Every operation but Update does nothing here.
class IComponent {
public:
    explicit IComponent(CGameObject* owner) : m_owner(owner) {}
    IComponent(const IComponent&) = delete;
    IComponent& operator=(const IComponent&) = delete;
    // Frees a private data object; the template's stays its library's.
    virtual ~IComponent();

    // Given a stream (a level record with a private record for this component), makes a data object
    // of the type's class, reads it with the same reader as the object library and owns it. Given
    // null, keeps the template's data object that the factory stored.
    virtual void CreateData(CDataStream* stream);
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
    void SetData(IComponentData* data);
    bool OwnsData() const { return m_ownsData; }

    // A record of another type id for this behaviour, handed over by the object library: a configuration
    // record (type ids 18, 34, 36, 45, 69, 76, 79, 81, 86, 88, 96), a door's zone link (114, from which
    // the door builds its zone portal) or a built-in effect (174, the one effect of an effects behaviour
    // made for it). Owned says whether the behaviour now owns it. Zone is the level record's zone for the
    // behaviours that take it (ids 33 and 95), else null. The base keeps nothing and frees an
    // owned record.
    virtual void SetConfiguration(IComponentData* config, bool owned, CZone* zone);

protected:
    CGameObject* m_owner;
    IComponentData* m_data = nullptr;
    bool m_ownsData = false;
    bool m_enabled = true;
};
