#pragma once

#include <cstdint>

namespace vantor::video {

// Shader profiles: vertex profiles below ESP_PS_1_1, fragment profiles from it on.
enum E_SHADER_PROFILE : uint8_t {
    ESP_VS_1_1 = 0,
    ESP_VS_2_0 = 1,
    ESP_VS_2_A = 2,
    ESP_VS_3_0 = 3,
    ESP_GLSL_ES_VERTEX = 4,
    ESP_CG_VERTEX = 5,
    ESP_3DS_VERTEX = 6,
    ESP_PS_1_1 = 7,
    ESP_PS_1_2 = 8,
    ESP_PS_1_3 = 9,
    ESP_PS_1_4 = 10,
    ESP_PS_2_0 = 11,
    ESP_PS_2_A = 12,
    ESP_PS_2_B = 13,
    ESP_PS_3_0 = 14,
    ESP_GLSL_ES_FRAGMENT = 15,
    ESP_CG_FRAGMENT = 16,
    ESP_COUNT = 17,
};

// The profiles' dump names in order, ended by a null entry.
inline const char* const* getShaderProfileNames() {
    static const char* const names[ESP_COUNT + 1] = {
        "vs_1_1",     "vs_2_0", "vs_2_a", "vs_3_0",           "GLSL ES Vertex", "CG Vertex",
        "3DS Vertex", "ps_1_1", "ps_1_2", "ps_1_3",           "ps_1_4",         "ps_2_0",
        "ps_2_a",     "ps_2_b", "ps_3_0", "GLSL ES Fragment", "CG Fragment",    nullptr};
    return names;
}

} // namespace vantor::video
