#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

// What a session sent and received, for the front end's statistics. Each counter gathers one second; at the
// turn of the second it becomes "last" and is added to "total"; the maxima keep the busiest second seen.
struct MpTrafficStats {
    struct Counter {
        int32_t total = 0;
        int32_t last = 0;
        int32_t counter = 0;
        void Add(int32_t amount) { counter += amount; }
        void Roll() {
            last = counter;
            total += counter;
            counter = 0;
        }
    };

    int32_t lastSecondTime = 0;
    int32_t totalElapsed = 0;
    Counter sentBytes;
    Counter sentDatagrams;
    Counter unreliableBytesQueued;
    Counter reliableBytesQueued;
    Counter receivedBytes;
    Counter receivedDatagrams;
    Counter unreliableBytesReceived;
    Counter reliableBytesReceived;
    int32_t maxDatagramsSentPerSecond = 0;
    int32_t maxDatagramsReceivedPerSecond = 0;
    int32_t maxBytesSentPerSecond = 0;
    int32_t maxBytesReceivedPerSecond = 0;

    void CountSent(size_t bytes) {
        sentBytes.Add(static_cast<int32_t>(bytes));
        sentDatagrams.Add(1);
    }
    void CountQueued(size_t bytes, bool reliable) {
        (reliable ? reliableBytesQueued : unreliableBytesQueued).Add(static_cast<int32_t>(bytes));
    }
    void CountReceived(size_t bytes, bool reliable) {
        receivedBytes.Add(static_cast<int32_t>(bytes));
        receivedDatagrams.Add(1);
        (reliable ? reliableBytesReceived : unreliableBytesReceived).Add(static_cast<int32_t>(bytes));
    }
    // Once a frame with the clock: a second after the last turn, the counters roll and the maxima move.
    void Update(int32_t now) {
        if (lastSecondTime == 0) {
            lastSecondTime = now;
            return;
        }
        if (now - lastSecondTime < 1000) {
            return;
        }
        maxDatagramsSentPerSecond = std::max(maxDatagramsSentPerSecond, sentDatagrams.counter);
        maxDatagramsReceivedPerSecond = std::max(maxDatagramsReceivedPerSecond, receivedDatagrams.counter);
        maxBytesSentPerSecond = std::max(maxBytesSentPerSecond, sentBytes.counter);
        maxBytesReceivedPerSecond = std::max(maxBytesReceivedPerSecond, receivedBytes.counter);
        for (Counter* each : {&sentBytes, &sentDatagrams, &unreliableBytesQueued, &reliableBytesQueued, &receivedBytes,
                              &receivedDatagrams, &unreliableBytesReceived, &reliableBytesReceived}) {
            each->Roll();
        }
        totalElapsed += now - lastSecondTime;
        lastSecondTime = now;
    }
};
