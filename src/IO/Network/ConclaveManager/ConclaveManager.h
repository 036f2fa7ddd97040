#pragma once

#include <memory>

class CQuorra;

// The game's glue over the back-end services (configuration, authentication, storage). So far what
// the application's frame asks of it and its storage part. Its constructor publishes it through
// Get(); destroying it clears that pointer.
class ConclaveManager {
public:
    ConclaveManager();
    ConclaveManager(const ConclaveManager&) = delete;
    ConclaveManager& operator=(const ConclaveManager&) = delete;
    virtual ~ConclaveManager();

    static ConclaveManager* Get() { return s_instance; }

    // Once per frame: the services' requests advance.
    virtual void Update() {}

    // The storage handler (the player's stored records), made with the manager.
    CQuorra* GetStorage() const { return m_storage.get(); }

private:
    static ConclaveManager* s_instance;

    std::unique_ptr<CQuorra> m_storage;
};
