#pragma once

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

private:
    friend class EventManager;

    // One manager that names this receiver, and how many times: its subscriptions and queued operations.
    struct ManagerLink {
        EventManager* manager;
        uint32_t references;
    };

    void AddReference(EventManager* manager);
    void ReleaseReferences(EventManager* manager, uint32_t count);
    void Unlink(EventManager* manager);

    // Few entries (a receiver subscribes with one or two managers); erasing keeps the storage.
    std::vector<ManagerLink> m_links;
};
