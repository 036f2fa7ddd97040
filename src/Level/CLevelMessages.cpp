// The level's on-screen texts: the timed text, the status line, conversations and message lines, their keys
// resolved through the game's text tables.
#include "Level/CLevel.h"

#include "Level/ILevelHost.h"
#include "Level/ILevelUi.h"

#include <algorithm>

namespace {

// The base value 17 is 0x11 and shares no bit with the four flags, so OR-ing a flag in adds to the
// corner without disturbing it.
constexpr uint8_t kAlignTopLeft = 17;
constexpr uint8_t kAlignHCenter = 0x02;
constexpr uint8_t kAlignRight = 0x04;
constexpr uint8_t kAlignVCenter = 0x20;
constexpr uint8_t kAlignBottom = 0x40;

// The text of a key, looked up in the level's table while switched to it (the main table after); -1 and an
// empty text when the key does not resolve.
std::pair<int32_t, std::string> ResolveTextKey(const std::string& key, bool switchTable) {
    ILevelHost* host = GetLevelHost();
    if (host == nullptr || key.empty()) {
        return {-1, {}};
    }
    // The selected table is state of the host, and an id only means something in the table it was
    // looked up in. Both the id and its text are therefore read before the switch back. Without
    // switchTable the lookup uses whichever table is selected and leaves it selected.
    if (switchTable) {
        host->SelectTextTable(ILevelHost::kLevelTextTable);
    }
    const int32_t id = host->GetTextIdByKey(key.c_str());
    std::string text = id >= 0 ? host->GetText(id) : std::string();
    if (switchTable) {
        host->SelectTextTable(ILevelHost::kMainTextTable);
    }
    return {id, std::move(text)};
}

} // namespace

// Names other than the four tested ones add no flag, so an unknown word falls back to the top left
// on its axis. "A_BOTTOM" with "A_RIGHT" gives 17 + 64 + 4 = 85.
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

// Restarts the timed text from scratch, replacing one that is still running. timeMs is the whole
// life and holdMs its closing part: with 3000 and 1000, UpdateTimedText raises the alpha for the
// first 2000 ms and lowers it after that. A key that does not resolve leaves an empty text whose
// time still runs.
void CLevel::ShowTimedText(const std::string& key, int32_t timeMs, int32_t x, int32_t y, int32_t boxWidth,
                           int32_t fontSize, bool fade, const std::string& vertical, const std::string& horizontal,
                           int32_t holdMs, int32_t fadeRate, bool switchTable) {
    m_timedText.fadeState = 0;
    m_timedText.alpha = 0;
    m_timedText.revealCount = 0.0f;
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

void CLevel::UpdateTimedText(int elapsedMs) {
    constexpr float kRevealMsPerByte = 50.0f;
    constexpr float kRevealLimit = 65536.0f;
    STimedText& text = m_timedText;
    if (text.timeLeftMs < 1) {
        return;
    }
    // The count is a float so that short frames add up: 16 ms adds 0.32 of a byte and 100 ms adds
    // 2.
    if (text.revealCount < kRevealLimit) {
        text.revealCount = std::min(text.revealCount + static_cast<float>(elapsedMs) / kRevealMsPerByte, kRevealLimit);
    }
    text.timeLeftMs -= elapsedMs;
    // In until only the hold time is left, out during it.
    const int32_t step = elapsedMs / std::max(text.fadeRate, 1);
    text.alpha = text.timeLeftMs > text.holdMs ? std::min(text.alpha + step, 255) : std::max(text.alpha - step, 0);
}

// Zero time left makes UpdateTimedText return at once; the text and its alpha keep their last
// values until the next ShowTimedText.
void CLevel::HideMessage() {
    m_timedText.timeLeftMs = 0;
    m_lastScreenFlash.durationMs = 0;
    if (m_ui != nullptr) {
        m_ui->HideMessages();
    }
}

void CLevel::ShowStatusMessage(const std::string& key) {
    // An empty key is the way to clear the line. A key that does not resolve is different: the
    // previous status text stays.
    if (key.empty()) {
        m_statusText.clear();
        return;
    }
    auto [id, text] = ResolveTextKey(key, true);
    if (id >= 0) {
        m_statusText = std::move(text);
    }
}

void CLevel::ShowMessage(const std::vector<std::string>& keys, const std::vector<int32_t>& /*durations*/,
                         const std::string& objectiveKey, int32_t holdMs, int32_t /*flag*/) {
    // Stored before the interface is asked, so the objective changes even when no dialogue is
    // shown. A key that does not resolve stores -1.
    if (!objectiveKey.empty()) {
        m_levelObjectiveText = ResolveTextKey(objectiveKey, true).first;
    }
    std::vector<int32_t> textIds;
    for (const std::string& key : keys) {
        const int32_t id = ResolveTextKey(key, true).first;
        // Keys without a text are dropped here, so textIds and speakers can share one index below.
        if (id >= 0) {
            textIds.push_back(id);
        }
    }
    // A line's speaker is the text of its id in the level's name table.
    std::vector<SDialogName> speakers(textIds.size());
    ILevelHost* host = GetLevelHost();
    // The host needs no test inside the loop: without one ResolveTextKey returns -1 for each key
    // and textIds is empty. The name table is selected again on each pass because
    // FormatSpeakerName changes the selection.
    for (size_t i = 0; i < textIds.size(); ++i) {
        host->SelectTextTable(ILevelHost::kLevelNameTable);
        FormatSpeakerName(host->GetText(textIds[i]), speakers[i].name, speakers[i].color);
    }
    if (host != nullptr) {
        host->SelectTextTable(ILevelHost::kMainTextTable);
    }
    // Lines the interface refuses stay out of the history.
    if (m_ui == nullptr || !m_ui->ShowDialogue(textIds, speakers, holdMs)) {
        return;
    }
    for (size_t i = 0; i < textIds.size(); ++i) {
        SDialogEntry& entry = m_dialogHistory.emplace_back();
        entry.textIds.push_back(textIds[i]);
        entry.speakers.push_back(speakers[i]);
    }
}

void CLevel::ShowMessageLines(const std::string& key1, const std::string& key2, const std::string& key3,
                              const std::string& objectiveKey, int32_t time1, int32_t time2, int32_t time3,
                              int32_t wrapWidth, int32_t fontKind) {
    if (!objectiveKey.empty()) {
        m_levelObjectiveText = ResolveTextKey(objectiveKey, true).first;
    }
    if (m_ui == nullptr) {
        return;
    }
    // Each key travels with its own time, so skipping one that is empty or does not resolve does
    // not shift the times of the others.
    const std::pair<const std::string*, int32_t> lines[] = {{&key1, time1}, {&key2, time2}, {&key3, time3}};
    for (const auto& [key, time] : lines) {
        const int32_t id = ResolveTextKey(*key, true).first;
        if (id >= 0) {
            m_ui->AddMessageLine(id, time, wrapWidth, fontKind);
        }
    }
}
