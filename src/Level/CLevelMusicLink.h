#pragma once

#include "Sound/ILevelMusic.h"

class CLevel;

// The sound manager's view of the level's ambient music: the level's music event and the flag and countdown
// with which the level plays it again (the action music switches it off and on). Installed while the level
// lives.
class CLevelMusicLink : public ILevelMusic {
public:
    explicit CLevelMusicLink(CLevel& level);
    CLevelMusicLink(const CLevelMusicLink&) = delete;
    CLevelMusicLink& operator=(const CLevelMusicLink&) = delete;
    ~CLevelMusicLink() override;

    std::string GetMusicEventName() const override;
    void SetMusicActive(bool active) override;
    void SetMusicCountdown(int32_t milliseconds) override;

private:
    CLevel& m_level;
};
