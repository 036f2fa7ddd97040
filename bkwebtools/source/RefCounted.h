#pragma once

#include <atomic>

namespace bkwt {

// The counted base of the library's objects. The count starts at 0; Release never takes it below 0.
// It is atomic: the library lock guards the holders' changes, but a connection's worker thread drops
// its reference on its request without that lock.
class RefCounted {
public:
    RefCounted() = default;
    virtual ~RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    virtual bool CanBeDeleted() const = 0;
    virtual int AddRef() { return m_count.fetch_add(1, std::memory_order_acq_rel) + 1; }
    // Lowers the count while it is positive; answers the new count.
    virtual int Release() {
        int count = m_count.load(std::memory_order_acquire);
        while (count > 0 && !m_count.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel)) {
        }
        return count > 0 ? count - 1 : count;
    }

    int GetRefCount() const { return m_count.load(std::memory_order_acquire); }

private:
    std::atomic<int> m_count{0};
};

} // namespace bkwt
