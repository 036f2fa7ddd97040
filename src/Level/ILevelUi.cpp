/*
 * Keeps one maker function for the program and calls it afresh for each level.
 */
#include "Level/ILevelUi.h"

namespace {

LevelUiFactory s_factory = nullptr;

} // namespace

void SetLevelUiFactory(LevelUiFactory factory) {
    s_factory = factory;
}

std::unique_ptr<ILevelUi> CreateLevelUi(CLevel& level) {
    return s_factory != nullptr ? s_factory(level) : nullptr;
}
