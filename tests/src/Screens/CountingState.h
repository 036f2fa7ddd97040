#pragma once

#include "Screens/gxGameState.h"

// A state under the screen tested: it counts its updates and exits and answers the type id it is given.
class CountingState : public gxGameState {
public:
    explicit CountingState(int* exits = nullptr, int typeId = -1) : m_exits(exits), m_typeId(typeId) {}
    bool IsType(int typeId) const override { return m_typeId >= 0 && typeId == m_typeId; }
    void Update() override { ++updates; }
    void Paint() override {}
    void Exit() override {
        if (m_exits != nullptr) {
            ++*m_exits;
        }
    }
    int updates = 0;

private:
    int* m_exits;
    int m_typeId;
};
