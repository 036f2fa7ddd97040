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

void IEventRecv::ReleaseReferences(EventManager* manager, uint32_t count) {
    if (ManagerLink* link = FindLink(manager)) {
        ReleaseReferences(*link, count);
    }
}

void IEventRecv::Unlink(EventManager* manager) {
    ReleaseReferences(manager, UINT32_MAX);
}
