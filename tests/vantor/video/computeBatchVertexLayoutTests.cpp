/*
 * Checks how shader inputs are packed into one vertex, given as a table of attribute lists with
 * the offsets and stride expected for each. Each list becomes input definitions, and the elements'
 * offsets and the total stride are compared with the table.
 */
#include "vantor/video/computeBatchVertexLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace vantor::video;

TEST(ComputeBatchVertexLayout, InputsArePackedInShaderOrder) {
    const struct {
        std::vector<uint8_t> inputs;
        std::vector<uint16_t> offsets;
        uint16_t stride;
    } cases[] = {
        {{EVA_POSITION, EVA_TEXCOORD0, EVA_COLOR0}, {0, 12, 20}, 24},
        {{EVA_COLOR0, EVA_POSITION}, {0, 4}, 16},
        {{EVA_COLOR0, EVA_INSTANCE_ID}, {0, 4}, 5}, // no float: alignment stays 1
        {{EVA_INSTANCE_ID, EVA_NORMAL, EVA_SKIN_WEIGHTS, EVA_TEXCOORD0 + 3}, {0, 4, 16}, 24},
    };
    // All inputs are declared alike, so the differing sizes come from the attribute: in the first
    // case 12 + 8 + 4 = 24.
    for (const auto& c : cases) {
        std::vector<SShaderVertexAttributeDef> inputs;
        for (const uint8_t attribute : c.inputs) {
            inputs.emplace_back("input", attribute, EVAVT_FLOAT, 4);
        }
        const SBatchVertexLayout layout = computeBatchVertexLayout(inputs.data(), static_cast<uint32_t>(inputs.size()));
        std::vector<uint16_t> offsets;
        for (const SBatchVertexElement& element : layout.elements) {
            offsets.push_back(element.offset);
        }
        // Cast to int because a uint8_t would print as a character.
        EXPECT_EQ(offsets, c.offsets) << int(c.inputs[0]);
        EXPECT_EQ(layout.stride, c.stride) << int(c.inputs[0]);
    }
}

} // namespace
