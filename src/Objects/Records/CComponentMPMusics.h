#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A music of multiplayer matches.
struct CContainerMusic {
    vantor::core::stringc music;

    static constexpr auto Fields() { return RecordFields<&CContainerMusic::music>(); }
};

// Type id 135: the music of multiplayer matches (template 2594).
class CComponentMPMusics : public TComponentData<CComponentMPMusics, 135> {
public:
    std::vector<CContainerMusic> musics;

    static constexpr auto Fields() { return RecordFields<&CComponentMPMusics::musics>(); }
};
