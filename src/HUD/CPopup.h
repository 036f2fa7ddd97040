#pragma once

#include "Level/ILevelPopup.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CComponentTutorial;
class CGameObject;
class CLevel;
class CSpriteAnimPlayer;

// The base of the in-game popups the level shows over the game view (the tutorial steps, the quick-time
// events, paged text boxes). It gives them two things: operations the level drives every frame for its current
// popup (start, update, draw, stop), empty here; and a paged, typed text on the chat-board art: a list of string
// ids shown one page at a time in the small font, 25 characters a second, each page with its voice-over and
// held for a delay once typed, optionally with the level's normal controls hidden meanwhile. A popup never
// deletes itself. The page text is shared by all popups: only one shows text at a time.
class CPopup : public ILevelPopup {
public:
    // The template whose tutorial record the tutorial steps read, and that record's component type.
    static constexpr int32_t kTutorialTemplateId = 67;
    static constexpr int32_t kTutorialComponentType = 60;
    // The string id of the blinking cursor drawn behind the typed text.
    static constexpr int32_t kPromptStringId = 389;
    static constexpr const char* kChatboardSprite = "chatboard.bsprite";
    static constexpr float kCharactersPerSecond = 25.0f;
    // Revealed characters stop growing here.
    static constexpr float kRevealLimit = 65536.0f;
    // The width the page text is wrapped to, in pixels of the small font.
    static constexpr int32_t kTextWidth = 170;
    // The level's overlay ramp target while a modal popup runs.
    static constexpr int32_t kModalOverlayRampMs = 1500;

    // Takes the level's player, the prompt text, the tutorial record and makes the chat-board animation; the
    // level may be null (a popup outside a level).
    explicit CPopup(CLevel* level);
    CPopup(const CPopup&) = delete;
    CPopup& operator=(const CPopup&) = delete;
    ~CPopup() override;

    // Starts the popup with the level script's number (and a second one).
    void Start(int32_t /*value*/) override {}
    void StartWithVariant(int32_t /*value*/, int32_t /*variant*/) override {}
    // The popup's frame step and drawing.
    void Update(float /*elapsedMs*/) override {}
    void Draw() override {}
    // Starts the paged text: the page ids are copied, so the caller's array need not outlive the call. A
    // modal popup hides the level's normal controls (their state pushed) and brings the overlay in until the
    // text ends. A count of 0 (or no ids) changes nothing. Always 1.
    virtual int32_t Open(const int32_t* pageIds, int32_t count, bool modal, int32_t pageDelayMs, bool keepLastPage);
    // One frame of the text by the game's frame time: typing, the hold and the next page; after the last page
    // the text ends (kept on screen with keep-last-page). Nothing while the text is not open.
    virtual void UpdateText();
    // Draws the chat-board art and the page typed so far with the blinking cursor, while open or kept.
    virtual void DrawText();
    // Wraps the current page into the shared text (no voice, typing unchanged).
    virtual void LayoutPage();
    // Sets up the current page: wrapped, typing from the start, its voice-over playing.
    virtual void ShowPage();
    // Told when the last page has ended.
    virtual void OnTextFinished() {}
    // Ends the popup at once.
    void Stop() override { StopCurrentStream(); }

    // Stops the sound manager's streamed sound (the voice-over).
    static void StopCurrentStream();
    // UpdateText by the given milliseconds of frame time.
    void AdvanceText(int32_t frameMs);

    bool IsOpen() const { return m_open; }
    bool IsKept() const { return m_kept; }
    int32_t GetCurrentPage() const { return m_currentPage; }
    int32_t GetPageCount() const { return static_cast<int32_t>(m_pageIds.size()); }
    int32_t GetHoldTime() const { return m_holdMs; }
    float GetRevealedCharacters() const { return m_revealed; }
    const CComponentTutorial* GetTutorialData() const { return m_tutorialData; }
    const CSpriteAnimPlayer& GetChatboard() const { return *m_chatboard; }
    // The current page's wrapped text, shared by all popups.
    static const std::string& GetPageText() { return s_pageText; }

protected:
    CLevel* GetLevel() const { return m_level; }
    CGameObject* GetPlayer() const { return m_player; }

private:
    // Wraps the current page into the shared text and, with the voice, plays its voice-over.
    void SetUpPage(bool withVoice);
    // The modal popup's controls and overlay: hidden and brought in, or back.
    void HideLevelControls();
    void RestoreLevelControls();

    CLevel* m_level = nullptr;
    CGameObject* m_player = nullptr;
    bool m_open = false;
    std::vector<int32_t> m_pageIds;
    int32_t m_currentPage = 0;
    int32_t m_holdMs = 0;
    float m_revealed = 0.0f;
    std::string m_prompt;
    int32_t m_pageDelayMs = 0;
    bool m_modal = false;
    bool m_keepLastPage = false;
    bool m_kept = false;
    const CComponentTutorial* m_tutorialData = nullptr;
    std::unique_ptr<CSpriteAnimPlayer> m_chatboard;

    static std::string s_pageText;
};
