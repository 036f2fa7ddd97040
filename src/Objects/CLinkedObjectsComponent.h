#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"

#include <cstdint>
#include <vector>

class CComponentLinkedObjects;
struct CContainerObject;

// The behaviour of component type id 145: a fixed list of objects that its owner carries (a flashlight, a
// power-up), each made from a template and hung under a named node of the owner's scene tree (its root
// node when no node bears the name). Entries are spawned when the owner's node loads, on track events 66,
// on the script command "flashlight" "start" or by other behaviours, and released when they die, on track
// events 67, on "flashlight" "stop", when the owner's node unloads (entries bound to it) or when the owner
// dies, taking them with it. The linked objects are kept as handles; a pooled one always goes back to its
// pool, another one is deleted.
class CLinkedObjectsComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 145;
    // Track events of the state set: spawn and release the slot of the event's value.
    static constexpr int32_t kEventSpawn = 66;
    static constexpr int32_t kEventRelease = 67;

    // One slot per entry of the data.
    struct TLinkedObject {
        ObjectHandle object;
    };

    explicit CLinkedObjectsComponent(CGameObject* owner) : IComponent(owner) {}
    // Forgets being the carrier of what it still holds; without a level the objects go too.
    ~CLinkedObjectsComponent() override;

    // Reads or shares the data, counts a user of each entry's pool and makes the slots.
    void CreateData(CDataStream* stream) override;
    void Init() override;
    // Releases the slots whose objects died.
    void Update(int elapsedMs) override;
    // 9: track events 66 and 67; 14: the owner died; 18: "flashlight".
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }
    void OnSceneNodeLoaded() override;
    void OnSceneNodeUnloaded() override;

    // Creates the slot's object, or shows and (unless keep) resets the one it holds, and hangs it under its
    // attachment node. Nothing for a slot outside the list.
    void Spawn(int index, bool keep);
    // Spawn for every entry of that template.
    void SpawnByTemplate(int32_t templateId, bool keep);
    // Releases every slot.
    void DestroyLinkedObjects();
    // Returns a pooled object to its pool, deletes another; the slot is empty afterwards. Nothing for a slot
    // outside the list.
    void Release(int index);

    // Null for an index outside the list or an empty slot.
    CGameObject* GetLinkedObject(int index) const;
    // The slot holding the object, searching from the last; -1 when none does.
    int IndexOf(const CGameObject* object) const;
    // The highest slot whose object exists and is active; -1 when none.
    int FindLastActive() const;
    int GetCount() const { return static_cast<int>(m_slots.size()); }

private:
    const CComponentLinkedObjects* GetRecord() const;
    const CContainerObject* GetEntry(int index) const;
    // A new object of the template: from the level's pools; null without a level.
    CGameObject* CreateLinkedObject(int32_t templateId) const;
    void Attach(CGameObject& linked, const CContainerObject& entry);
    // The owner died: every linked object takes the same hit, with its own health as the amount.
    void KillLinkedObjects(const void* damage);
    void OnScriptCommand(const void* command);

    std::vector<TLinkedObject> m_slots;
};
