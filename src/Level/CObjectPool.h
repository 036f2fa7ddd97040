#pragma once

#include <cstdint>
#include <vector>

class CGameObject;

// Ready game objects of one template. The handed-out objects lie at the front of the list. So far
// the pool takes objects in and back; making them comes with the object library.
class CObjectPool {
public:
    // The pool does not own the object; it records itself as the object's pool.
    void AddObject(CGameObject* object);
    // The first object not handed out, marked taken; null when all are out.
    CGameObject* Acquire();
    // Takes a handed-out object back: moves it behind the handed-out ones, deactivates it and
    // resets it for the pool.
    void Release(CGameObject* object);
    const std::vector<CGameObject*>& GetObjects() const { return m_objects; }

    // Per frame, over the handed-out objects that have no zone (a zone updates its own), last to first.
    void StorePreviousPositions();
    void Update(int elapsedMs);

private:
    std::vector<CGameObject*> m_objects;
};
