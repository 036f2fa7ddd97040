#pragma once

// First-order filters over a stream of three-axis accelerometer samples. The base keeps the last
// sample unfiltered; the low-pass and high-pass filters derive from it. In adaptive mode the
// filters react to the size of the change between the output and the new sample.
class AccelerometerFilter {
public:
    virtual ~AccelerometerFilter() = default;

    // Sets the time constant RC = 1 / frequency and forgets the last timestamp.
    AccelerometerFilter* initWithCutoffFrequency(double frequency);
    // RC = 1 / frequency; the output and the history are kept.
    void setCutoffFrequency(double frequency) { m_RC = 1.0 / frequency; }

    // Feeds one sample (in g) taken at the timestamp (seconds).
    virtual void addAcceleration(double x, double y, double z, double timestamp);

    virtual const char* name() const { return "You should not see this"; }

    double x() const { return m_x; }
    double y() const { return m_y; }
    double z() const { return m_z; }
    double lastTimestamp() const { return m_lastTimestamp; }
    double RC() const { return m_RC; }
    bool isAdaptive() const { return m_adaptive; }
    void setAdaptive(bool adaptive) { m_adaptive = adaptive; }

protected:
    // Adaptive mode: changes of the length below this step count as noise.
    static constexpr double kMinStep = 0.02;
    static constexpr double kNoiseAttenuation = 3.0;

    // The first sample only records its timestamp (false); later ones answer the time since the
    // previous sample and record the new timestamp.
    bool advanceTime(double timestamp, double& dt);

    // 0 for a change of the sample's length of kMinStep or less, 1 for twice that or more.
    double adaptiveWeight(double x, double y, double z) const;

    bool m_adaptive = false;
    double m_x = 0.0;
    double m_y = 0.0;
    double m_z = 0.0;
    // Negative while no sample has arrived.
    double m_lastTimestamp = -1.0;
    double m_RC = 0.0;
};
