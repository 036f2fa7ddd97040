#pragma once

// The trails of projectiles and moving effects. Its constructor publishes it through Get(); destroying
// it clears that pointer. So far it holds nothing: the trails come with the effects.
class CTrailManager {
public:
    CTrailManager();
    CTrailManager(const CTrailManager&) = delete;
    CTrailManager& operator=(const CTrailManager&) = delete;
    virtual ~CTrailManager();

    static CTrailManager* Get() { return s_instance; }

private:
    static CTrailManager* s_instance;
};
