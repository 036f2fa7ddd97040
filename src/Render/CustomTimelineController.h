#pragma once

#include "vantor/collada/CTimelineController.h"

#include <cstdint>

// The timeline the animation component gives every node of an animator tree: the engine's controller with the
// number its creator gives it and a word that starts at 0.
class CustomTimelineController : public vantor::collada::CTimelineController {
public:
    explicit CustomTimelineController(uint32_t number) : m_number(number) {}

    uint32_t GetNumber() const { return m_number; }
    uint32_t GetWord() const { return m_word; }

private:
    uint32_t m_number = 0;
    uint32_t m_word = 0;
};
