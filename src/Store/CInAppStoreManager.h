#pragma once

// The game's glue to the in-app store: it drives the store and delivers what was bought. So far what
// the application calls. The application owns it.
class CInAppStoreManager {
public:
    CInAppStoreManager() = default;
    CInAppStoreManager(const CInAppStoreManager&) = delete;
    CInAppStoreManager& operator=(const CInAppStoreManager&) = delete;
    virtual ~CInAppStoreManager();

    // Sets the store up again (the application became active again).
    virtual void InitStore() {}
    // Once per tick of the view's frame driver: the store's state machine.
    virtual void Update(int /*elapsedMs*/) {}
    // Once per game frame: purchases waiting for delivery are delivered.
    virtual void ProcessDeliveries() {}
};
