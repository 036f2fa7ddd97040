#pragma once

// Receives the accelerometer samples. So far it keeps the latest sample and the one of the previous
// frame; the angles and the listener come with the tilt controls. Its constructor publishes it
// through Get(); destroying it clears that pointer.
class CTiltProcessor {
public:
    CTiltProcessor();
    CTiltProcessor(const CTiltProcessor&) = delete;
    CTiltProcessor& operator=(const CTiltProcessor&) = delete;
    virtual ~CTiltProcessor();

    static CTiltProcessor* Get() { return s_instance; }

    virtual void OnAcceleration(float x, float y, float z);
    // Once per frame: the current sample becomes the previous one.
    virtual void BeginFrame();

    const float* GetSample() const { return m_sample; }
    const float* GetPreviousSample() const { return m_previousSample; }

private:
    static CTiltProcessor* s_instance;

    float m_sample[3] = {};
    float m_previousSample[3] = {};
};
