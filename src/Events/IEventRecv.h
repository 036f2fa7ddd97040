#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct EventRecord;
class EventManager;

// A receiver of game events: it subscribes per event id with an EventManager and gets OnEvent for
// every event of those ids that the manager delivers.
//
// A receiver keeps a link to every manager that names it (in its receiver table or its queued
// operations) and drops the link when the manager no longer does. Its destructor takes it out of
// each linked manager, and a manager's destructor unlinks the receivers it names, so neither ever
// reaches the other once it is gone, whichever goes first.
class IEventRecv {
public:
    IEventRecv() = default;
    IEventRecv(const IEventRecv&) = delete;
    IEventRecv& operator=(const IEventRecv&) = delete;
    virtual ~IEventRecv();

    // Called once per delivery; the record is valid only for the call.
    virtual void OnEvent(const EventRecord* event, EventManager* sender) = 0;

protected:
    // Room for links to that many managers, for a receiver that subscribes while frames run and should
    // take nothing from the heap then.
    void ReserveLinks(std::size_t managers) { m_links.reserve(managers); }

private:
    friend class EventManager;

    // One manager that names this receiver, and how many times: its subscriptions and queued operations.
    // Beside it, where the manager last found this receiver's slot for one id: the manager looks there
    // first while its lists keep the layout they had then (slotLayout is its count of list changes).
    struct ManagerLink {
        EventManager* manager;
        uint32_t references;
        int32_t slotEventId = 0;
        uint32_t slotList = 0;
        uint32_t slotIndex = 0;
        uint64_t slotLayout = UINT64_MAX;
    };

    // The link to the manager, made when there is none; the reference stays valid until the next link
    // is made. Few entries (a receiver subscribes with one or two managers): a scan finds them.
    ManagerLink& LinkTo(EventManager* manager) {
        for (ManagerLink& link : m_links) {
            if (link.manager == manager) {
                return link;
            }
        }
        return m_links.emplace_back(ManagerLink{manager, 0});
    }
    ManagerLink* FindLink(const EventManager* manager) {
        for (ManagerLink& link : m_links) {
            if (link.manager == manager) {
                return &link;
            }
        }
        return nullptr;
    }
    void ReleaseReferences(EventManager* manager, uint32_t count);
    // The same through the link itself, which the call may remove. Inline: every applied operation
    // releases one reference or two, and the link mostly stays.
    void ReleaseReferences(ManagerLink& link, uint32_t count) {
        if (link.references > count) {
            link.references -= count;
            return;
        }
        link = m_links.back();
        m_links.pop_back();
    }
    void Unlink(EventManager* manager);

    // Erasing keeps the storage.
    std::vector<ManagerLink> m_links;
};
