#pragma once

#include <cstdint>

class CRootTouchZone;

// The hand-over of touches from the view (main thread) to the game thread: a ring of 512 records with
// one writer and one reader and no lock. The write index names the last record written (511 at
// start), the read index the next record to hand out (0 at start); the ring is empty when the read
// index is the write index plus one, modulo 512.
struct TouchEventRecord {
    int32_t kind = 0; // 0 began, 1 moved, 2 ended or cancelled
    int32_t x = 0;
    int32_t y = 0;
    const void* touch = nullptr; // the platform's touch, as an identity only
};

constexpr int kTouchRingSize = 512;

// Appends a record; never blocks. A full ring (511 unread records) drops the new record.
void PushTouchEvent(int32_t kind, int32_t x, int32_t y, const void* touch);
// Hands every record waiting when it starts, in order, to the root zone (the game thread, once per
// frame); records pushed meanwhile wait for the next drain. A flush made while a record is handed out
// (a control changed the screen stack) ends the drain: nothing queued before it reaches the new screen.
void DispatchTouchEvents(CRootTouchZone& root);
// Drops every waiting record (every change of the screen stack does).
void FlushTouchEvents();
