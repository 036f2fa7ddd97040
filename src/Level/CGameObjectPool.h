#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CGameObject;
class CGameObjectManager;

// Ready game objects of one template, built from the level's object library. The pool owns its
// objects; those handed out lie at indices 0 to the in-use count - 1, the free ones after them. An
// exhausted pool grows by two. Objects stay in the scene under the global root and are only shown and
// hidden; giving one back renews its handle, so holders of the old one find nothing.
class CGameObjectPool {
public:
    // An empty pool (capacity 0) of the template; the alias id is kept as given (the level gives -1).
    CGameObjectPool(CGameObjectManager* objectManager, int32_t templateId, int32_t aliasId);
    CGameObjectPool(const CGameObjectPool&) = delete;
    CGameObjectPool& operator=(const CGameObjectPool&) = delete;
    ~CGameObjectPool();

    // The next free object, reset, initialised outside zones, active and marked in use; the pool grows
    // by two when none is free. Null when the library lacks the template (nothing can be built).
    CGameObject* Acquire();
    // Takes a handed-out object back: it swaps places with the last one in use, is deactivated and
    // marked free. An object that is not in use here is left alone.
    void Release(CGameObject* object);
    // Takes every handed-out object back, the last first.
    void ReleaseAll();
    // ReleaseAll, then the capacity becomes the given one.
    void Reset(int32_t capacity);
    // Builds objects one by one up to the capacity, or deletes them from the top down to it (the
    // in-use count is lowered with it). Growth stops early when an object cannot be built.
    void Resize(int32_t capacity);
    // One object of the template, its node under the global root, initialised outside zones, inactive,
    // owned by this pool and marked free; null when the library lacks the template.
    CGameObject* CreateObject();
    // Per frame, over the objects in use that have no zone (the zones run their own), last to first;
    // an object's update may take objects from or give them back to any pool.
    void Update(int elapsedMs);
    void StorePreviousPositions();
    // Deletes every object; the capacity and in-use count become 0.
    void DeleteObjects();

    int32_t GetTemplateId() const { return m_templateId; }
    int32_t GetAliasId() const { return m_aliasId; }
    int32_t GetCapacity() const { return static_cast<int32_t>(m_objects.size()); }
    int32_t GetInUseCount() const { return m_inUseCount; }
    // The object at an index below the capacity; those below the in-use count are handed out.
    CGameObject* GetObject(int32_t index) const { return m_objects[static_cast<size_t>(index)].get(); }

private:
    void DestroyObject(std::unique_ptr<CGameObject>& object);

    int32_t m_templateId;
    int32_t m_aliasId;
    int32_t m_inUseCount = 0;
    std::vector<std::unique_ptr<CGameObject>> m_objects;
    CGameObjectManager* m_objectManager;
};
