#pragma once

// The game's glue over the back-end services (configuration, authentication, storage). So far what
// the application's frame asks of it. Its constructor publishes it through Get(); destroying it
// clears that pointer.
class ConclaveManager {
public:
    ConclaveManager();
    ConclaveManager(const ConclaveManager&) = delete;
    ConclaveManager& operator=(const ConclaveManager&) = delete;
    virtual ~ConclaveManager();

    static ConclaveManager* Get() { return s_instance; }

    // Once per frame: the services' requests advance.
    virtual void Update() {}

private:
    static ConclaveManager* s_instance;
};
