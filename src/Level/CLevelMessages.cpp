// The level's on-screen texts: the timed text and the status line, their keys resolved through the game's
// text tables.
#include "Level/CLevel.h"

#include "Level/ILevelHost.h"

namespace {

constexpr uint8_t kAlignTopLeft = 17;
constexpr uint8_t kAlignHCenter = 0x02;
constexpr uint8_t kAlignRight = 0x04;
constexpr uint8_t kAlignVCenter = 0x20;
constexpr uint8_t kAlignBottom = 0x40;
constexpr int kLevelTextTable = 1;
constexpr int kMainTextTable = 0;

// The text of a key, looked up in the level's table while switched to it (the main table after); -1 and an
// empty text when the key does not resolve.
std::pair<int32_t, std::string> ResolveTextKey(const std::string& key, bool switchTable) {
    ILevelHost* host = GetLevelHost();
    if (host == nullptr || key.empty()) {
        return {-1, {}};
    }
    if (switchTable) {
        host->SelectTextTable(kLevelTextTable);
    }
    const int32_t id = host->GetTextIdByKey(key.c_str());
    std::string text = id >= 0 ? host->GetText(id) : std::string();
    if (switchTable) {
        host->SelectTextTable(kMainTextTable);
    }
    return {id, std::move(text)};
}

} // namespace

uint8_t CLevel::TimedTextAlignment(const std::string& vertical, const std::string& horizontal) {
    uint8_t alignment = kAlignTopLeft;
    if (vertical == "A_VCENTER") {
        alignment |= kAlignVCenter;
    } else if (vertical == "A_BOTTOM") {
        alignment |= kAlignBottom;
    }
    if (horizontal == "A_HCENTER") {
        alignment |= kAlignHCenter;
    } else if (horizontal == "A_RIGHT") {
        alignment |= kAlignRight;
    }
    return alignment;
}

void CLevel::ShowTimedText(const std::string& key, int32_t timeMs, int32_t x, int32_t y, int32_t boxWidth,
                           int32_t fontSize, bool fade, const std::string& vertical, const std::string& horizontal,
                           int32_t holdMs, int32_t fadeRate, bool switchTable) {
    m_timedText.fadeState = 0;
    m_timedText.holdMs = holdMs;
    m_timedText.fadeRate = fadeRate;
    m_timedText.fontSize = fontSize;
    m_timedText.text = ResolveTextKey(key, switchTable).second;
    m_timedText.boxWidth = boxWidth;
    m_timedText.timeLeftMs = timeMs;
    m_timedText.x = x;
    m_timedText.y = y;
    m_timedText.fade = fade;
    m_timedText.alignment = TimedTextAlignment(vertical, horizontal);
}

void CLevel::ShowStatusMessage(const std::string& key) {
    if (key.empty()) {
        m_statusText.clear();
        return;
    }
    auto [id, text] = ResolveTextKey(key, true);
    if (id >= 0) {
        m_statusText = std::move(text);
    }
}
