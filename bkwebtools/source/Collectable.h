#pragma once

namespace bkwt {

// What the deferred-release collector knows of an object: whether it may go now, and the start of the
// whole object's block, which the collector frees after running the destructor.
class Collectable {
public:
    virtual ~Collectable() = default;
    virtual bool CanBeCollected() = 0;

    void* GetObjectStart() const { return m_objectStart; }

protected:
    void SetObjectStart(void* start) { m_objectStart = start; }

private:
    void* m_objectStart = nullptr;
};

} // namespace bkwt
