#include "Events/IEventRecv.h"

#include "Events/EventManager.h"

#include <algorithm>

IEventRecv::~IEventRecv() {
    // Taken out first, so that the managers never count references of a receiver that is going.
    std::vector<ManagerLink> links;
    links.swap(m_links);
    for (const ManagerLink& link : links) {
        link.manager->ForgetReceiver(this);
    }
}

void IEventRecv::AddReference(EventManager* manager) {
    for (ManagerLink& link : m_links) {
        if (link.manager == manager) {
            ++link.references;
            return;
        }
    }
    m_links.push_back({manager, 1});
}

void IEventRecv::ReleaseReferences(EventManager* manager, uint32_t count) {
    const auto it = std::find_if(m_links.begin(), m_links.end(),
                                 [manager](const ManagerLink& link) { return link.manager == manager; });
    if (it == m_links.end()) {
        return;
    }
    if (it->references > count) {
        it->references -= count;
        return;
    }
    *it = m_links.back();
    m_links.pop_back();
}

void IEventRecv::Unlink(EventManager* manager) {
    ReleaseReferences(manager, UINT32_MAX);
}
