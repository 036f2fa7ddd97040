#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A frame of a sweep widget.
struct CContainerFrame {
    int32_t frame = 0;

    static constexpr auto Fields() { return RecordFields<&CContainerFrame::frame>(); }
};

// Type id 109: the frames of a sweep widget.
class CComponentMenuSweepFrames : public TComponentData<CComponentMenuSweepFrames, 109> {
public:
    std::vector<CContainerFrame> frames;

    static constexpr auto Fields() { return RecordFields<&CComponentMenuSweepFrames::frames>(); }
};
