#pragma once

#include "BKOnline/BKBaseLib/src/BaseLib/Mutex.h"

#include <cerrno>
#include <ctime>
#include <deque>

namespace BKBaseLib {

// A first-in first-out queue shared between threads; Dequeue waits for an item up to a deadline in whole
// seconds of the calendar clock. It holds what it is given and deletes nothing: whoever takes an item
// owns it.
template <class Item, class Container = std::deque<Item>> class ThreadSafeBlockQueue {
public:
    ThreadSafeBlockQueue() { RequirePthread(pthread_cond_init(&m_condition, nullptr), "pthread_cond_init()"); }
    ~ThreadSafeBlockQueue() { RequirePthread(pthread_cond_destroy(&m_condition), "pthread_cond_destroy()"); }
    ThreadSafeBlockQueue(const ThreadSafeBlockQueue&) = delete;
    ThreadSafeBlockQueue& operator=(const ThreadSafeBlockQueue&) = delete;

    void Enqueue(Item item) {
        m_mutex.Lock();
        m_items.push_back(std::move(item));
        m_mutex.Unlock();
        RequirePthread(pthread_cond_signal(&m_condition), "pthread_cond_signal()");
    }

    // 0 with the oldest item taken; 1 when none came before the deadline (the current second plus
    // seconds), item untouched. A wait of 0 never blocks.
    int Dequeue(Item& item, long seconds) {
        const timespec deadline{std::time(nullptr) + seconds, 0};
        m_mutex.Lock();
        while (m_items.empty()) {
            const int result = pthread_cond_timedwait(&m_condition, m_mutex.native(), &deadline);
            if (result == ETIMEDOUT) {
                m_mutex.Unlock();
                return 1;
            }
            RequirePthread(result, "pthread_cond_wait()");
        }
        item = std::move(m_items.front());
        m_items.pop_front();
        m_mutex.Unlock();
        return 0;
    }

private:
    Container m_items;
    Mutex m_mutex;
    pthread_cond_t m_condition;
};

} // namespace BKBaseLib
