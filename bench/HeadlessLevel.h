// The sample level's opening view (tools::SampleZoneScenes: the courtyard and the hall with their lightmaps, the sky
// box, the dummy with its body skinned on the processor every frame, and the first-person arms and pistol) drawn as a
// plain OpenGL ES 2.0 program writes it: every draw sets its program, states, uniforms, attributes and textures. headless_level_anchor times it against the program's level frame.
#pragma once

#include "AnchorMath.h"

#include "tools/bdae/SampleHumanoid.h"
#include "tools/textures/RgbaImage.h"

#include <GLES2/gl2.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace vesk::bench {

// One draw: a buffer of a mesh (interleaved position, normal when given, texture coordinates and the lightmap's
// when given) in its material, at its place.
struct HeadlessLevelDraw {
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
    GLsizei stride = 0;
    bool normals = false;
    bool lightmapped = false;
    GLuint texture = 0;
    GLuint lightmap = 0;
    std::array<float, 4> color{1, 1, 1, 1};
    Vector position{};
};

class HeadlessLevel {
public:
    // Builds the programs, the meshes' buffers and the textures (with their mip chains) in the current context,
    // for a surface of the size. False when a shader does not build or a scene holds what this program does not
    // draw.
    bool Create(int width, int height);

    // One frame: the surface cleared, the start zone's geometry, the dummy, the other zone's geometry and then the
    // sky drawn from the player's eye at the level's start.
    void Draw() const;

private:
    // A program and the locations of the uniforms the level's effects read (-1 where it has none).
    struct Program {
        GLuint program = 0;
        GLint worldViewProjection = -1;
        GLint eyePosition = -1;
        GLint texture = -1;
        GLint lightmap = -1;
        GLint diffuseColor = -1;
        GLint fogColor = -1;
        GLint fogStartEnd = -1;
        GLint lightPosition = -1;
        GLint lightColor = -1;
        GLint lightAttenuation = -1;
        GLint rimFactor = -1;
    };

    static Program Locate(GLuint program);
    // The texture of the file the scenes name, made once.
    GLuint TextureOf(const std::string& name, bool repeat);
    void DrawSky(const Matrix& viewProjection) const;
    // Draws buffers in their textures with the unlit program, its depths in the range given.
    void DrawUnlit(const std::vector<HeadlessLevelDraw>& draws, const Matrix& worldViewProjection, float depthNear,
                   float depthFar) const;
    void DrawGeometry(const HeadlessLevelDraw& draw, const Matrix& viewProjection) const;
    void DrawDummy(const HeadlessLevelDraw& draw, const Matrix& viewProjection) const;
    // The first-person pistol and arms at the hip, in front of everything under the view's wider field.
    void DrawArms(const Matrix& foregroundViewProjection) const;
    // Skins the dummy's body on the processor by its idle clip's pose of this frame, as the program's software
    // skinning does, and hands the vertices to its buffer.
    void SkinDummy() const;

    int m_width = 0;
    int m_height = 0;
    Program m_lightmapped;
    Program m_unlit;
    Program m_lit;
    // The images the scenes name (".tga" names) and the textures made of them.
    std::vector<std::pair<std::string, tools::RgbaImage>> m_images;
    std::map<std::string, GLuint> m_textures;
    std::vector<HeadlessLevelDraw> m_sky;
    std::vector<HeadlessLevelDraw> m_geometry;
    // The draws of the zone the player starts in, first in m_geometry.
    std::size_t m_startZoneDraws = 0;
    // The humanoid's skinned body: its mesh and weights at the bind pose, the skinned vertices of the frame (the
    // buffer's interleaved layout) and the time of its idle clip, a frame on each frame.
    HeadlessLevelDraw m_dummy;
    tools::SHumanoidBody m_body;
    mutable std::vector<float> m_skinned;
    mutable int32_t m_idleMs = 0;
    // The pistol node's buffers (the gun, the sleeves and the hands) and its place in the world.
    std::vector<HeadlessLevelDraw> m_arms;
    Matrix m_armsWorld{};
    Vector m_eye{};
    std::array<float, 4> m_fogColor{};
    std::array<float, 3> m_fogStartEnd{};
    Vector m_lampPosition{};
    std::array<float, 4> m_lampColor{};
    std::array<float, 3> m_lampAttenuation{};
};

} // namespace vesk::bench
