/*
 * Gives tests a shader whose parameter tables come from plain lists, with no shader code behind
 * it. A test builds definitions with shaderParameter and passes them per stage, and the
 * constructor copies them into the tables of the base class.
 */
#pragma once

#include "vantor/video/IShader.h"
#include "vantor/video/SShaderParameterDef.h"

#include <initializer_list>
#include <vector>

namespace vantor::testing {

// A shader with the parameter tables a test gives: each stage's automatic parameters first, then its bindable
// ones. It owns nothing on a device.
class MaterialTestShader : public video::IShader {
public:
    // Each automatic count must stay within its list: three definitions with a count of 1 make one
    // automatic parameter and two bindable ones.
    MaterialTestShader(video::IVideoDriver* driver, const char* name, std::vector<video::SShaderParameterDef> stage0,
                       uint16_t automatic0 = 0, std::vector<video::SShaderParameterDef> stage1 = {},
                       uint16_t automatic1 = 0)
        : IShader(driver, name, 0xFFFF) {
        // The tables need their sizes before entries can be written. Sizes are cut to 16 bits, so
        // a list may hold at most 65535 definitions.
        allocateTables(0, static_cast<uint16_t>(stage0.size()), static_cast<uint16_t>(stage1.size()));
        for (std::size_t i = 0; i < stage0.size(); ++i) {
            getParameters(0)[i] = stage0[i];
        }
        for (std::size_t i = 0; i < stage1.size(); ++i) {
            getParameters(1)[i] = stage1[i];
        }
        setAutomaticParameterCount(0, automatic0);
        setAutomaticParameterCount(1, automatic1);
    }
    void invalidate() override {}
};

inline video::SShaderParameterDef shaderParameter(const char* name, uint8_t semantic,
                                                  video::E_SHADER_PARAMETER_VALUE_TYPE type, uint16_t arraySize = 1,
                                                  uint8_t subId = 255) {
    return video::SShaderParameterDef(name, semantic, type, arraySize, 0, subId);
}

} // namespace vantor::testing
