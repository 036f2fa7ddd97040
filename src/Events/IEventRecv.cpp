#include "Events/IEventRecv.h"

#include "Events/EventManager.h"

#include <algorithm>

IEventRecv::~IEventRecv() {
    // Taken out first: the managers' hooks may queue operations for other receivers meanwhile.
    std::vector<EventManager*> managers;
    managers.swap(m_linkedManagers);
    for (EventManager* manager : managers) {
        manager->ForgetReceiver(this);
    }
}

void IEventRecv::LinkManager(EventManager* manager) {
    if (std::find(m_linkedManagers.begin(), m_linkedManagers.end(), manager) == m_linkedManagers.end()) {
        m_linkedManagers.push_back(manager);
    }
}

void IEventRecv::UnlinkManager(EventManager* manager) {
    const auto it = std::find(m_linkedManagers.begin(), m_linkedManagers.end(), manager);
    if (it != m_linkedManagers.end()) {
        m_linkedManagers.erase(it);
    }
}
