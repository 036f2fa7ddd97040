/*
 * Registers itself with the sound manager while it exists and passes the manager's music calls on
 * to the level, which it holds by reference and which must therefore outlive it.
 */
#include "Level/CLevelMusicLink.h"

#include "Level/CLevel.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Sound/CSoundManager.h"

CLevelMusicLink::CLevelMusicLink(CLevel& level) : m_level(level) {
    CSoundManager::SetLevelMusic(this);
}

CLevelMusicLink::~CLevelMusicLink() {
    // Another link may have been installed since; clearing then would disconnect that one.
    if (CSoundManager::GetLevelMusic() == this) {
        CSoundManager::SetLevelMusic(nullptr);
    }
}

std::string CLevelMusicLink::GetMusicEventName() const {
    const CComponentLevelProperties* properties = m_level.GetLevelProperties();
    return properties != nullptr ? std::string(properties->ambientMusic.c_str()) : std::string();
}

void CLevelMusicLink::SetMusicActive(bool active) {
    m_level.SetMusicEnabled(active);
}

void CLevelMusicLink::SetMusicCountdown(int32_t milliseconds) {
    m_level.SetMusicTimer(milliseconds);
}
