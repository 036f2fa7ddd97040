#pragma once

#include <cstdint>

// An in-game popup: an interface step that is started, shown, updated once a frame and closed. While busy
// (playing its opening or its closing) it must not be replaced.
class CPopup {
public:
    CPopup() = default;
    CPopup(const CPopup&) = delete;
    CPopup& operator=(const CPopup&) = delete;
    virtual ~CPopup() = default;

    virtual void Start() { m_started = true; }
    virtual void Show() { m_shown = true; }
    virtual void Update(int32_t /*elapsedMs*/) {}
    virtual void Close() {
        m_shown = false;
        m_started = false;
    }
    virtual bool IsBusy() const { return false; }

    bool IsStarted() const { return m_started; }
    bool IsShown() const { return m_shown; }

private:
    bool m_started = false;
    bool m_shown = false;
};
