/*
 * Plays a conversation line by line. Start stores the lines and sets up the first one, then each
 * Advance runs two clocks in turn: m_shownCharacters counts the typing, and once it has passed the
 * text's length, m_lineTimeMs counts the hold. When the hold is over, SetUpLine prepares the next
 * line, or Finish closes the box after the last. Paint relies on the speaker name, colour and
 * width that SetUpLine left behind.
 */
#include "HUD/CDialogueBox.h"

#include "Device/DeviceInfo.h"
#include "Device/ScreenSize.h"
#include "HUD/CRootTouchZone.h"
#include "HUD/CSpriteManager.h"
#include "HUD/ControlEvents.h"
#include "HUD/LayoutScale.h"
#include "HUD/SpriteClipRect.h"
#include "HUD/WrappedText.h"
#include "Level/ILevelHost.h"
#include "Player/PlayerComponent.h"
#include "Sound/CSoundManager.h"

namespace {

constexpr int32_t kSoundKind = 1;
constexpr int32_t kNoValue = -1;
constexpr int32_t kDialogueMediumFont = 1;
constexpr int32_t kDialogueSmallFont = 2;
constexpr int kDialogueTextAnchor = 17;
// A voice-only line: voiced and timed, but nothing is drawn.
constexpr const char* kReactionLines[] = {"*reaction*", "*REACTION*"};

PlayerComponent* LocalPlayer() {
    const CLevel* level = GetLevel();
    return level != nullptr ? level->GetPlayerComponent() : nullptr;
}

struct STextSize {
    int width = 0;
    int height = 0;
};

STextSize MeasureText(CFont* font, const std::string& text) {
    STextSize size;
    if (font != nullptr) {
        font->GetTextSize(text.c_str(), size.width, size.height, nullptr);
    }
    return size;
}

// Packs red into the lowest byte, then green and blue, with full opacity on top: red 255, green
// 128 and blue 0 give 0xFF0080FF.
uint32_t ColorWord(const CLevel::SSpeakerColor& color) {
    return static_cast<uint32_t>(color.red) | static_cast<uint32_t>(color.green) << 8 |
           static_cast<uint32_t>(color.blue) << 16 | 0xFF000000u;
}

} // namespace

CDialogueBox::CDialogueBox() : CButton(0, 0, kSoundKind, kNoValue) {
    CButton::SetEnabled(false);
    // The box never plays the feedback sound.
    m_selectSound = -1;
}

CFont* CDialogueBox::Font() {
    return CSpriteManager::GetCachedFont(IsIPadScreen() || ScreenWidth >= 1920 ? kDialogueSmallFont
                                                                               : kDialogueMediumFont);
}

void CDialogueBox::SetLayout() {
    const float s = GetLayoutScaleX();
    // At scale 1 on a 1280 by 720 screen this gives left 80, top 660, width 1160 and height 35.
    m_left = static_cast<int32_t>(80.0f * s);
    m_top = static_cast<int32_t>(static_cast<float>(ScreenHeight) - 60.0f * s);
    m_width = static_cast<int32_t>(static_cast<float>(ScreenWidth) - 120.0f * s);
    m_height = static_cast<int32_t>(35.0f * s);
}

bool CDialogueBox::Start(const std::vector<int32_t>& textIds, const std::vector<CLevel::SDialogName>& speakers,
                         int32_t speed, int32_t holdMs) {
    if (textIds.empty()) {
        return false;
    }
    m_skipped = false;
    m_textIds = textIds;
    m_speakers = speakers;
    // SetUpLine indexes the speakers by line, so a shorter list is filled up with default entries
    // and a longer one is cut.
    m_speakers.resize(m_textIds.size());
    m_holdMs = static_cast<float>(holdMs);
    m_line = 0;
    m_shownCharacters = 0.0f;
    m_lineTimeMs = 0.0f;
    // In characters per second: a speed of 25 types 50 of them.
    m_typingSpeed = 2.0f * static_cast<float>(speed);
    // A first id of -1 keeps the text, speaker and hold time of before, without a voice.
    if (m_textIds[0] != -1) {
        SetUpLine(0);
    }
    SetEnabled(true);
    // Enabled, yet out of the touch delivery: a skip comes through the forced activation.
    UnregisterTouchListener(CRootTouchZone::Get(), this);
    return true;
}

CDialogueBox::SLineText CDialogueBox::ReadLine(size_t index) const {
    SLineText line;
    ILevelHost* host = GetLevelHost();
    if (host == nullptr || index >= m_textIds.size()) {
        return line;
    }
    host->SelectTextTable(ILevelHost::kLevelTextTable);
    line.text = host->GetText(m_textIds[index]);
    line.key = host->GetTextKey(m_textIds[index]);
    // The main table is selected again so that the level table doesn't stay in force for later
    // lookups.
    host->SelectTextTable(ILevelHost::kMainTextTable);
    return line;
}

std::string CDialogueBox::WrapLine(const std::string& text, float width) const {
    CFont* font = Font();
    return font != nullptr ? WrapTextToWidth(*font, text, static_cast<int>(width)) : text;
}

void CDialogueBox::SetUpLine(size_t index) {
    const CLevel::SDialogName& speaker = m_speakers[index];
    m_speakerName = speaker.name;
    m_speakerColor = speaker.color;
    if (m_speakerName == kHeroPrefix) {
        FadeOutPlayerLoop();
    }
    // Measured before the wrapping, which gives the text only the width the name leaves.
    m_nameWidth = MeasureText(Font(), m_speakerName).width;
    const SLineText line = ReadLine(index);
    const float s = GetLayoutScaleX();
    m_text = WrapLine(line.text, static_cast<float>(m_width) - 10.0f * s - static_cast<float>(m_nameWidth));
    CSoundManager* sound = CSoundManager::Get();
    const int32_t voiceMs = sound != nullptr ? sound->PlayVoice(line.key) : 0;
    // A voiced line ends with its recording: its hold is what is left after the typing.
    if (voiceMs > 0) {
        // With 4000 ms of voice and 100 characters at 50 a second, typing takes 2000 ms and the
        // hold gets the other 2000.
        m_holdMs = static_cast<float>(voiceMs) - static_cast<float>(m_text.size()) / m_typingSpeed * 1000.0f;
    }
}

void CDialogueBox::Advance(int32_t frameMs) {
    CButton::Update();
    if (!IsEnabled()) {
        return;
    }
    const auto frame = static_cast<float>(frameMs);
    if (m_shownCharacters < kShownLimit) {
        // A 16 ms frame at 50 characters a second adds 0.8. Paint draws the whole line at once, so
        // this count only sets when the hold begins.
        m_shownCharacters += frame * 0.001f * m_typingSpeed;
    }
    const bool skip = IsActivated() && m_skippingAllowed;
    if (m_shownCharacters > static_cast<float>(m_text.size())) {
        m_lineTimeMs += frame;
        if (skip) {
            m_skipped = true;
            // One past the hold, so the test below ends the line in this same frame.
            m_lineTimeMs = m_holdMs + 1.0f;
        }
    } else if (skip) {
        m_skipped = true;
        // A skip while typing only ends the typing; the hold starts with the next frame and takes
        // another skip to cut short.
        m_shownCharacters = kShownLimit;
    }
    if (m_lineTimeMs <= m_holdMs) {
        return;
    }
    // Both clocks restart from zero; time beyond the hold isn't carried into the next line.
    m_lineTimeMs = 0.0f;
    m_shownCharacters = 0.0f;
    ++m_line;
    if (static_cast<size_t>(m_line) >= m_textIds.size()) {
        Finish();
    } else {
        SetUpLine(static_cast<size_t>(m_line));
    }
}

void CDialogueBox::Finish() {
    // Disabled before the event goes out, so a conversation started in answer to it isn't switched
    // off here.
    SetEnabled(false);
    ResumePlayerLoop();
    PostControlEvent(EvGeneric(EVENT_MESSAGE_END));
}

void CDialogueBox::FadeOutPlayerLoop() {
    if (PlayerComponent* player = LocalPlayer()) {
        player->FadeOutBreathing();
    }
}

void CDialogueBox::ResumePlayerLoop() {
    if (PlayerComponent* player = LocalPlayer()) {
        player->ResumeBreathing();
    }
}

void CDialogueBox::Paint(int32_t /*alpha*/) {
    CFont* font = Font();
    if (!IsEnabled() || font == nullptr) {
        return;
    }
    const float s = GetLayoutScaleX();
    const float sy = GetLayoutScaleY();
    int32_t w = 0;
    int32_t h = 0;
    GetLayoutViewportSize(w, h);
    const auto height = static_cast<float>(h);
    // The font is shared with every other text of its size: its look is put back as it was after the lines.
    const uint8_t savedOutline = font->GetOutline();
    const uint8_t savedGradient = font->GetUseGradient();
    const uint32_t savedOutlineColor = font->GetOutlineColor();
    font->SetUseGradient(1);
    font->SetOutlineColor(kOutlineColor);
    ::SetClipRect(0, 0, w, h);

    // Wrapped again: the viewport may differ from the screen the line was set up on.
    const float boxWidth = static_cast<int16_t>(static_cast<float>(w) - 120.0f * s);
    m_text = WrapLine(ReadLine(static_cast<size_t>(m_line)).text,
                      boxWidth - 10.0f * s - static_cast<float>(m_nameWidth));
    const auto textHeight = static_cast<float>(MeasureText(font, m_text).height);
    // A short text ends 25 s above the bottom; a tall one grows upwards and ends 10 sy above it.
    float y = height - 60.0f * s;
    // With both scales 1 and a height of 720, y starts at 660. A text 80 high would end at 740, so
    // it moves up to 630 and ends at 710; one 20 high drops to 675 and ends at 695; one 40 high
    // stays at 660.
    if (y + textHeight > height - 10.0f * sy) {
        y = height - 10.0f * sy - textHeight;
    }
    if (height - 60.0f * s + 35.0f * s - y > textHeight) {
        y = height - 25.0f * s - textHeight;
    }
    const bool reaction = m_text == kReactionLines[0] || m_text == kReactionLines[1];
    // A condition and not an early return, because the font still has to be restored below.
    if (!reaction) {
        // At scale 1 the name starts at 40, and after a name 50 wide the text starts at 95.
        const auto nameX = static_cast<int32_t>(static_cast<float>(static_cast<int32_t>(80.0f * s)) - 40.0f * s);
        const uint32_t savedColor = font->GetColor();
        font->SetColor(ColorWord(m_speakerColor));
        font->DrawString(m_speakerName.c_str(), nameX, static_cast<int>(y), kDialogueTextAnchor, 255, 0,
                         CFont::kWholeText, nullptr, false);
        font->SetColor(savedColor);
        const auto textX = static_cast<int32_t>(static_cast<float>(nameX + m_nameWidth) + 5.0f * s);
        font->DrawString(m_text.c_str(), textX, static_cast<int>(y), kDialogueTextAnchor, 255, 0, CFont::kWholeText,
                         nullptr, false);
    }
    font->SetOutline(savedOutline);
    font->SetUseGradient(savedGradient);
    font->SetOutlineColor(savedOutlineColor);
}
