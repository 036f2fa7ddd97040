#pragma once

// The decals of the level (bullet holes, scorch marks). Its constructor publishes it through Get();
// destroying it clears that pointer. So far it holds whether its set-up ran.
class CDecalManager {
public:
    CDecalManager();
    CDecalManager(const CDecalManager&) = delete;
    CDecalManager& operator=(const CDecalManager&) = delete;
    virtual ~CDecalManager();

    static CDecalManager* Get() { return s_instance; }

    virtual void Init() { m_initialised = true; }
    bool IsInitialised() const { return m_initialised; }

private:
    static CDecalManager* s_instance;

    bool m_initialised = false;
};
