#pragma once

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <cstdint>

namespace vantor {

// Base of every counted engine object. The count starts at 0; the holder that takes it from 1 to 0
// runs onLastReference and then destroys the complete object through its virtual destructor.
// Classes that reach this base along several paths inherit it virtually, so each object has one count.
class IReferenceCounted {
public:
    IReferenceCounted() = default;
    IReferenceCounted(const IReferenceCounted&) = delete;
    IReferenceCounted& operator=(const IReferenceCounted&) = delete;
    virtual ~IReferenceCounted() = default;

    // Called when the count has just dropped to zero, before any destructor runs.
    virtual void onLastReference() {}

    void grab() const { m_referenceCount.fetch_add(1, std::memory_order_relaxed); }

    // Answers true when this release destroyed the object.
    bool drop() const { return release() == 0; }

    // Releases one reference and answers the count left; at 0 the object is gone.
    int32_t release() const {
        const int32_t left = m_referenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) {
            IReferenceCounted* self = const_cast<IReferenceCounted*>(this);
            self->onLastReference();
            delete self;
        }
        return left;
    }

    int32_t getReferenceCount() const { return m_referenceCount.load(std::memory_order_acquire); }

private:
    mutable std::atomic<int32_t> m_referenceCount{0};
};

inline void intrusive_ptr_add_ref(const IReferenceCounted* object) { object->grab(); }
inline void intrusive_ptr_release(const IReferenceCounted* object) { object->drop(); }

// The engine holds counted objects through intrusive pointers.
template <class T>
using Ptr = boost::intrusive_ptr<T>;

} // namespace vantor
