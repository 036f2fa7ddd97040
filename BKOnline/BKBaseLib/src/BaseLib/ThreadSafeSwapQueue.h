#pragma once

#include "BKOnline/BKBaseLib/src/BaseLib/Mutex.h"

#include <deque>
#include <utility>

namespace BKBaseLib {

// Many producers, one consumer: producers append to one container under the lock; the consumer takes
// from the other without it, and locks only to swap the two when its own is empty. Deletes nothing.
template <class Item, class Container = std::deque<Item>> class ThreadSafeSwapQueue {
public:
    void Enqueue(Item item) {
        MutexHold hold(m_mutex);
        m_producer->push_back(std::move(item));
    }

    // 0 with the oldest item taken; -1 when empty (item untouched). The one consumer's call.
    int Dequeue(Item& item) {
        if (m_consumer->empty()) {
            MutexHold hold(m_mutex);
            std::swap(m_producer, m_consumer);
        }
        if (m_consumer->empty()) {
            return -1;
        }
        item = std::move(m_consumer->front());
        m_consumer->pop_front();
        return 0;
    }

private:
    Container m_first;
    Container m_second;
    Container* m_producer = &m_first;
    Container* m_consumer = &m_second;
    Mutex m_mutex;
};

} // namespace BKBaseLib
