#pragma once

#include <cstdint>
#include <vector>

class CTouchListenerList;

// Base of everything that receives touches: a touch rectangle (screen pixels, bounds inclusive) clipped by a
// clip rectangle, a priority and two bytes, active and exclusive. Its own four touch operations are the touch
// router: they post the touch on the global event bus (event 5 for a press, an end or a cancel, 6 for a move)
// and offer it to the controls that the screen on top of the screen stack has registered. A press goes to
// every exclusive control it hits and to the one non-exclusive active control it hits with the highest
// priority (the earliest registered on a tie); moves, ends and cancels go to every registered control. The
// controls replace the four operations with their own handling. Game thread only.
class CTouchZone {
public:
    struct Point {
        int16_t x = 0;
        int16_t y = 0;
    };
    struct Rect {
        int16_t x0 = 0;
        int16_t y0 = 0;
        int16_t x1 = 0;
        int16_t y1 = 0;
    };

    // Touch rectangle 0, 0, 0, 0; clip rectangle the whole screen (0, 0, ScreenWidth, ScreenHeight).
    explicit CTouchZone(int32_t priority = 0);
    CTouchZone(const CTouchZone&) = delete;
    CTouchZone& operator=(const CTouchZone&) = delete;
    // Leaves every touch-listener list it is in.
    virtual ~CTouchZone();

    // A touch is the platform's touch object, used only as an identity.
    virtual void OnTouchBegan(Point point, const void* touch);
    virtual void OnTouchMoved(Point point, const void* touch);
    virtual void OnTouchEnded(Point point, const void* touch);
    virtual void OnTouchCancelled(Point point, const void* touch);
    virtual void SetRect(const Rect& rect) { m_touchRect = rect; }
    virtual void Reset() {}
    // The touch rectangle clipped by the clip rectangle, bounds inclusive.
    virtual bool HitTest(Point point) const;
    virtual bool IsExclusive() const { return m_exclusive != 0; }
    // Once per frame, before the touches of that frame.
    virtual void OnFrame() {}

    // A muted zone takes no presses but still follows moves, ends and cancels.
    void SetActive(bool active) { m_active = active ? 1 : 0; }
    bool IsActive() const { return m_active != 0; }
    void SetExclusive(bool exclusive) { m_exclusive = exclusive ? 1 : 0; }
    int32_t GetPriority() const { return m_priority; }
    void SetPriority(int32_t priority) { m_priority = priority; }
    const Rect& GetTouchRect() const { return m_touchRect; }
    const Rect& GetClipRect() const { return m_clipRect; }
    void SetClipRect(const Rect& rect) { m_clipRect = rect; }
    // The point lies in the touch rectangle itself, unclipped, bounds inclusive.
    bool ContainsPoint(Point point) const;

protected:
    Rect m_touchRect;

private:
    friend class CTouchListenerList;

    int32_t m_priority = 0;
    Rect m_clipRect;
    uint8_t m_active = 1;
    uint8_t m_exclusive = 0;
    // The lists this zone is registered in (a control enabled under two screens sits in both).
    std::vector<CTouchListenerList*> m_lists;
};

// Adds the control to the touch-listener list of the screen on top of the screen stack, unless it is null or
// listed there already; nothing without a screen. The zone (the root zone) plays no part.
void RegisterTouchListener(CTouchZone* zone, CTouchZone* control);
// Takes the control out of the top screen's list; nothing when it is null or not in that list.
void UnregisterTouchListener(CTouchZone* zone, CTouchZone* control);
