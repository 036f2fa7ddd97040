#pragma once

class CMotionListener;

// Receives the device's attitude once per frame, keeps the current and the previous values and hands every
// sample to its one listener with the changes of the attitude since the sample before. Its constructor
// publishes it through Get(); destroying it clears that pointer. Game thread only.
class CMotionProcessor {
public:
    CMotionProcessor();
    CMotionProcessor(const CMotionProcessor&) = delete;
    CMotionProcessor& operator=(const CMotionProcessor&) = delete;
    virtual ~CMotionProcessor();

    static CMotionProcessor* Get() { return s_instance; }

    // One sample: a vector and the attitude angles in radians (roll already less a quarter turn).
    virtual void OnMotion(float x, float y, float z, float roll, float yaw, float pitch);
    // Once per frame: the previous values become the current ones.
    virtual void BeginFrame();

    // The listener is not owned; null for none.
    void SetListener(CMotionListener* listener) { m_listener = listener; }
    CMotionListener* GetListener() const { return m_listener; }

    const float* GetVector() const { return m_vector; }
    const float* GetVectorDelta() const { return m_vectorDelta; }
    float GetYaw() const { return m_yaw; }
    float GetPreviousYaw() const { return m_previousYaw; }
    float GetRoll() const { return m_roll; }
    float GetPreviousRoll() const { return m_previousRoll; }
    float GetPitch() const { return m_pitch; }
    float GetPreviousPitch() const { return m_previousPitch; }

private:
    static CMotionProcessor* s_instance;

    float m_vector[3] = {};
    float m_vectorDelta[3] = {};
    float m_previousVector[3] = {};
    float m_previousYaw = 0.0f;
    float m_yaw = 0.0f;
    float m_previousRoll = 0.0f;
    float m_roll = 0.0f;
    float m_previousPitch = 0.0f;
    float m_pitch = 0.0f;
    CMotionListener* m_listener = nullptr;
};
