#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform::net {

// The default notification centre: observers registered by notification name are called, on the
// posting thread, when a notification of that name is posted. A notification may carry an object
// (the screen that connected, for example).
class NotificationCenter {
public:
    using Observer = std::function<void()>;
    using ObjectObserver = std::function<void(void* object)>;

    static NotificationCenter& defaultCenter();

    // Answers an id for removeObserver.
    int addObserver(const std::string& name, Observer observer);
    int addObserver(const std::string& name, ObjectObserver observer);
    void removeObserver(int id);
    void postNotification(const std::string& name, void* object = nullptr);

private:
    struct Entry {
        int id;
        std::string name;
        ObjectObserver observer;
    };

    std::mutex m_mutex;
    std::vector<Entry> m_entries;
    int m_nextId = 1;
};

} // namespace platform::net
