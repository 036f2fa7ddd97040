#pragma once

// A driver without a device that records its draws: the index count, index buffer and material of each, and
// the indices drawn, read from the index buffer's client copy.

#include "vantor/video/CNullDriver.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace vantor::testing {

// The null driver, keeping what each draw drew.
class DrawRecordingDriver : public video::CNullDriver {
public:
    struct SDraw {
        uint32_t indexCount = 0;
        const video::IBuffer* indices = nullptr;
        video::CMaterial* material = nullptr;
        // The drawn indices, read from the index buffer's client copy.
        std::vector<uint16_t> drawnIndices;
        uint32_t vertexCount = 0; // of the drawn stream set
    };

    DrawRecordingDriver() : CNullDriver(nullptr, {64, 64}) {}
    void drawImpl(const video::CVertexStreams* streams, const video::CPrimitiveStream& primitives,
                  video::CDriverBinding** /*binding*/) override {
        SDraw draw{primitives.count,
                   primitives.indexBuffer.get(),
                   getCurrentMaterial(),
                   {},
                   streams != nullptr ? streams->getVertexCount() : 0};
        if (primitives.indexBuffer != nullptr && primitives.indexBuffer->getClientData() != nullptr) {
            const auto* indices = reinterpret_cast<const uint16_t*>(primitives.indexBuffer->getClientData());
            draw.drawnIndices.assign(indices, indices + primitives.count);
        }
        draws.push_back(std::move(draw));
    }

    std::vector<SDraw> draws;
};

} // namespace vantor::testing
