#pragma once

#include <array>
#include <cstdint>
#include <string>

class CFont;

// Short centred texts of the level shown one after another, each for its own time, from a ring of ten
// entries ("ShowMessage2"). The ring does not grow: a message added while every other entry waits is dropped,
// so neither the message on screen nor the waiting ones are lost.
class CTimedMessageQueue {
public:
    struct SMessage {
        int32_t textId = 0;
        int32_t durationMs = 0;
        int32_t wrapWidth = 0;
        CFont* font = nullptr;
    };
    static constexpr int32_t kCapacity = 10;
    // Where the message is centred: half the screen width across, this many pixels down.
    static constexpr int32_t kCentreY = 200;

    virtual ~CTimedMessageQueue() = default;
    virtual void Update(int32_t elapsedMs);
    // Draws the message on screen, centred both ways, in its entry's font.
    virtual void Draw();
    // The font is the loaded one of the kind (0 big, 1 medium, 2 small), or none.
    virtual void Add(int32_t textId, int32_t durationMs, int32_t wrapWidth, int32_t fontKind);
    virtual void Clear();
    // Shows the next message, when one waits.
    virtual void Next();

    // The message on screen, or null.
    const SMessage* GetShownMessage() const;
    // Its text, wrapped into the entry's width.
    const std::string& GetShownText() const { return m_text; }

private:
    // No entry is free for another message.
    bool IsFull() const;

    std::array<SMessage, kCapacity> m_messages{};
    int32_t m_writeIndex = -1;
    int32_t m_readIndex = -1;
    int32_t m_shownMs = 0;
    std::string m_text;
};
