// The program's start-up scene (tools::SampleSceneSource: three lit, checker-textured panels under a point
// light) drawn as a plain OpenGL ES 2.0 program writes it: every draw sets its program, states, uniforms,
// attributes and texture. headless_scene_anchor times it; a test holds its picture to the program's.
#pragma once

#include "tools/bdae/AnimationDatabase.h"

#include <GLES2/gl2.h>

#include <array>
#include <vector>

namespace vesk::bench {

class HeadlessScene {
public:
    // The time the animation advances a frame: the run loop's virtual clock moves by one screen refresh
    // (1/60 s) a frame under --virtual-time.
    static constexpr double kFrameMs = 1000.0 / 60.0;

    // Builds the program, the panels' buffers and the texture in the current context, for a surface of the
    // size. False when the shaders do not build or the scene holds what this plain program does not draw.
    bool Create(int width, int height);

    // One frame at the animation's time: the surface cleared and the three panels drawn. The frame's number
    // picks the draw order (see Draw's comment).
    void Draw(double animationMs, long frame) const;

private:
    struct Locations {
        GLint worldViewProjection = -1;
        GLint eyePosition = -1;
        GLint lightPosition = -1;
        GLint lightColor = -1;
        GLint lightAttenuation = -1;
        GLint rimFactor = -1;
        GLint texture = -1;
        GLint diffuseColor = -1;
    };
    // One panel: its grid's buffers, its material's colour and its place.
    struct Panel {
        GLuint vertexBuffer = 0;
        GLuint indexBuffer = 0;
        GLsizei indexCount = 0;
        std::array<float, 4> color{};
        std::array<float, 3> position{};
        // The animation's tracks that move it (-1: none): a turn about its z axis, a position component.
        int turnTrack = -1;
        int positionTrack = -1;
        int positionComponent = 0;
    };
    // Where the panel is at a time: its position and its turn about z.
    struct Pose {
        std::array<float, 3> position{};
        float turn = 0.0f;
    };

    Pose PoseAt(const Panel& panel, double animationMs) const;
    float TrackValue(int track, double animationMs) const;
    void DrawPanel(const Panel& panel, const Pose& pose, const std::array<float, 16>& viewProjection,
                   const std::array<float, 4>& lightColor) const;

    int m_width = 0;
    int m_height = 0;
    GLuint m_program = 0;
    GLuint m_texture = 0;
    Locations m_locations;
    // The backdrop first, then the two tiles, as the scene's nodes.
    std::vector<Panel> m_panels;
    std::array<float, 3> m_eye{};
    std::array<float, 3> m_look{};
    std::array<float, 3> m_up{};
    float m_fieldOfView = 1.0f;
    float m_near = 0.1f;
    float m_far = 100.0f;
    std::array<float, 3> m_lightPosition{};
    std::array<float, 4> m_lightColor{};
    float m_lightIntensity = 1.0f;
    std::array<float, 3> m_lightAttenuation{};
    int m_intensityTrack = -1;
    tools::SAnimationDescription m_animation;
};

} // namespace vesk::bench
