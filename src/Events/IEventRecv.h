#pragma once

#include <vector>

struct EventRecord;
class EventManager;

// A receiver of game events: it subscribes per event id with an EventManager and gets OnEvent for
// every event of those ids that the manager delivers.
//
// A receiver remembers the managers it has subscribed or queued operations with, and its
// destructor takes it out of each of them (tables and queued operations alike), so that no manager
// ever calls a receiver that is gone.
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

    void LinkManager(EventManager* manager);
    void UnlinkManager(EventManager* manager);

    std::vector<EventManager*> m_linkedManagers;
};
