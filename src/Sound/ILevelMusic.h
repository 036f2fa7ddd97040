#pragma once

#include <cstdint>
#include <string>

// What the manager needs of the running level's ambient music, which sits above it: the level's music event,
// its music-active flag and the countdown to its next play. The level installs it while it runs.
class ILevelMusic {
public:
    virtual ~ILevelMusic() = default;
    virtual std::string GetMusicEventName() const = 0;
    virtual void SetMusicActive(bool active) = 0;
    virtual void SetMusicCountdown(int32_t milliseconds) = 0;
};
