#pragma once

// The in-game tutorial. Its constructor publishes it through Get(); destroying it clears that pointer.
// So far it holds whether its set-up ran; the lessons come with the tutorial itself.
class CTutorial {
public:
    CTutorial();
    CTutorial(const CTutorial&) = delete;
    CTutorial& operator=(const CTutorial&) = delete;
    virtual ~CTutorial();

    static CTutorial* Get() { return s_instance; }

    virtual void Init() { m_initialised = true; }
    bool IsInitialised() const { return m_initialised; }

private:
    static CTutorial* s_instance;

    bool m_initialised = false;
};
