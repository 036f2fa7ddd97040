#pragma once

namespace vantor::collada {

// What an events callback receives for one named event of an animation.
struct SAnimationEvent {
    // Milliseconds from the event's key time to the time that was reached; never negative.
    float delay = 0.0f;
    // The event's name inside the scene database.
    const char* name = nullptr;
};

} // namespace vantor::collada
