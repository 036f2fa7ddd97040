#pragma once

class CTiltListener;

// Receives the accelerometer samples: keeps the latest one, three tilt angles worked out from it, and hands
// both to its one listener. Each angle is the arc tangent of two of the sample's components; while the first
// component of a pair is within 0.000001 of zero the angle stays a quarter turn with the sign it had, instead of
// jumping. All three start at -pi/2. The frame latches the sample of the previous frame.
class CTiltProcessor {
public:
    CTiltProcessor();
    CTiltProcessor(const CTiltProcessor&) = delete;
    CTiltProcessor& operator=(const CTiltProcessor&) = delete;
    virtual ~CTiltProcessor() = default;

    // One sample, in units of gravity.
    virtual void OnAcceleration(float x, float y, float z);
    // Once per frame: the current sample becomes the previous one.
    virtual void BeginFrame();

    // The listener is not owned; null for none.
    void SetListener(CTiltListener* listener) { m_listener = listener; }
    CTiltListener* GetListener() const { return m_listener; }

    const float* GetSample() const { return m_sample; }
    const float* GetPreviousSample() const { return m_previousSample; }
    // atan2 (y, x), atan2 (z, y) and atan2 (x, z), radians.
    float GetAngleXY() const { return m_angleXY; }
    float GetAngleYZ() const { return m_angleYZ; }
    float GetAngleZX() const { return m_angleZX; }

private:
    void ComputeAngles();

    float m_sample[3] = {};
    float m_angleXY = 0.0f;
    float m_angleYZ = 0.0f;
    float m_angleZX = 0.0f;
    CTiltListener* m_listener = nullptr;
    float m_previousSample[3] = {};
};
