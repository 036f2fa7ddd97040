#pragma once

// The library of named particle effects and the effects that play. So far what the application's
// frame asks of it. Its constructor publishes it through Get(); destroying it clears that pointer.
class CEffectsManager {
public:
    CEffectsManager();
    CEffectsManager(const CEffectsManager&) = delete;
    CEffectsManager& operator=(const CEffectsManager&) = delete;
    virtual ~CEffectsManager();

    static CEffectsManager* Get() { return s_instance; }

    // Once per frame: finished effects are dropped.
    virtual void Update() {}

private:
    static CEffectsManager* s_instance;
};
