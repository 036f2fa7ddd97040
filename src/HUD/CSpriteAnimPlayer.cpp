/*
 * Moves a sprite sheet animation forward by elapsed milliseconds and paints its current frame.
 * Step tests the freeze flags, records the position and goes through UpdateBy to Advance, which
 * holds or switches the frame; Update enters at UpdateBy. With kMoveByFrameOffsets set, a frame
 * switch also moves the player through ApplyFrameOffset. SetAnim resets the frame, the clock and
 * the applied offsets together.
 */
#include "HUD/CSpriteAnimPlayer.h"

#include "Game/CGame.h"
#include "HUD/CSprite.h"

namespace {

// Sheet frame times count these units: a time of 3 holds a frame for 150 ms.
constexpr int32_t kSpriteTimeUnitMs = 50;

int32_t GameRealFrameTime() {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetFrameRealDelta() : 0;
}

} // namespace

CSpriteAnimPlayer::CSpriteAnimPlayer(int32_t atX, int32_t atY, CSprite* sprite) : x(atX), y(atY), m_sprite(sprite) {}

void CSpriteAnimPlayer::Step() {
    StepBy(GameRealFrameTime());
}

void CSpriteAnimPlayer::Update() {
    UpdateBy(GameRealFrameTime());
}

void CSpriteAnimPlayer::StepBy(int32_t frameMs) {
    if ((flags & (kFreeze | kFreezeOther)) != 0) {
        return;
    }
    previousX = x;
    previousY = y;
    UpdateBy(frameMs);
}

void CSpriteAnimPlayer::UpdateBy(int32_t frameMs) {
    if (!IsAnimEnded() || (flags & kLoop) != 0) {
        Advance(frameMs);
    }
}

// An animation the sheet lacks (or one without frames) never advances.
bool CSpriteAnimPlayer::HasAnimation() const {
    return m_sprite != nullptr && m_anim >= 0 && m_anim < m_sprite->GetAnimCount() &&
           m_sprite->GetAnimFrameCount(m_anim) > 0;
}

void CSpriteAnimPlayer::Advance(int32_t frameMs) {
    if (!HasAnimation() || m_elapsedMs < 0) {
        return;
    }
    const int32_t duration = m_sprite->GetAFrameTime(m_anim, m_frame) * kSpriteTimeUnitMs;
    if (duration == 0) {
        return; // a time of 0 holds the frame
    }
    int32_t elapsed = m_elapsedMs + frameMs;
    m_previousFrame = m_frame;
    if (elapsed < duration) {
        m_elapsedMs = static_cast<int16_t>(elapsed);
        return;
    }
    // The remainder carries over; one advance moves one frame at most.
    elapsed -= duration;
    // With a 100 ms frame, 90 ms elapsed and 30 ms added, the next frame starts at 20 ms.
    m_elapsedMs = static_cast<int16_t>(elapsed);
    ++m_frame;
    if (m_frame >= m_sprite->GetAnimFrameCount(m_anim)) {
        // The offsets are zeroed but x and y stay, so a loop goes on from where the last one
        // brought the player.
        m_frame = 0;
        offsetX = 0;
        offsetY = 0;
    }
    if ((flags & kMoveByFrameOffsets) != 0) {
        ApplyFrameOffset();
    }
}

void CSpriteAnimPlayer::ApplyFrameOffset() {
    if (!HasAnimation()) {
        return;
    }
    auto newX = static_cast<int32_t>(m_sprite->GetAFrameX(m_anim, m_frame));
    auto newY = static_cast<int32_t>(m_sprite->GetAFrameY(m_anim, m_frame));
    if ((flags & kFlipX) != 0) {
        newX = -newX;
    }
    if ((flags & kFlipY) != 0) {
        newY = -newY;
    }
    // Only the change since the last applied offset is added: from offset 4 to 10, x moves by 6.
    x += newX - offsetX;
    y += newY - offsetY;
    offsetX = newX;
    offsetY = newY;
}

void CSpriteAnimPlayer::SetAnim(int animation) {
    if (animation == m_anim) {
        return;
    }
    m_anim = static_cast<int16_t>(animation);
    m_frame = 0;
    m_previousFrame = -1;
    m_elapsedMs = 0;
    offsetX = 0;
    offsetY = 0;
    // Advance applies offsets only on a frame switch, so frame 0 needs its own applied here.
    if ((flags & kMoveByFrameOffsets) != 0) {
        ApplyFrameOffset();
    }
}

bool CSpriteAnimPlayer::IsAnimEnded() const {
    if (!HasAnimation()) {
        return false;
    }
    const int last = m_sprite->GetAnimFrameCount(m_anim) - 1;
    // A last frame of time 4 lasts 200 ms and counts as ended from 150 ms; with time 1 the
    // threshold is 0, so it has ended on entry.
    return m_frame == last &&
           m_elapsedMs >= m_sprite->GetAFrameTime(m_anim, m_frame) * kSpriteTimeUnitMs - kSpriteTimeUnitMs;
}

void CSpriteAnimPlayer::PaintAt(int32_t atX, int32_t atY, int alpha) {
    if (!HasAnimation()) {
        return;
    }
    m_sprite->PaintAFrame(m_anim, m_frame, static_cast<float>(atX), static_cast<float>(atY), flags & ~kLoop, 0.0f,
                          0.0f, alpha);
}

void CSpriteAnimPlayer::Paint(int alpha) {
    if (m_sprite != nullptr) {
        PaintAt(x, y, alpha);
    }
}
