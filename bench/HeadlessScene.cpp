#include "HeadlessScene.h"

#include "AnchorMath.h"

#include "tools/bdae/MeshDatabase.h"
#include "tools/bundle/SampleScene.h"
#include "tools/vantor/PngFileWriter.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace vesk::bench {

namespace {

// The animation's channel types the scene uses: a turn about the node's axis in radians, a node's position
// and a light's intensity.
constexpr int32_t kTurnChannel = 8;
constexpr int32_t kPositionChannel = 3;
constexpr int32_t kIntensityChannel = 20;
// Key times: milliseconds, or frames of 1/30 s.
constexpr int32_t kMillisecondTimes = 4;
constexpr int32_t kFrameTimes = 1;
constexpr double kKeyFrameMs = 1000.0 / 30.0;

// The game's textures take the "Anisotropy" setting when the start-up scene loads: its default (the device profile
// is not applied by then), the panels' one-level texture too.
constexpr float kAnisotropy = kGameAnisotropy;
// A grid vertex: position, normal and texture coordinates, as the game's mesh buffers interleave them.
constexpr GLsizei kVertexStride = 8 * sizeof(float);

// The node's transformation: a turn about its z axis, then its position.
Matrix Placement(const Vector& position, float turn) {
    const float c = std::cos(turn);
    const float s = std::sin(turn);
    Matrix m{};
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
    m[10] = 1.0f;
    m[12] = position[0];
    m[13] = position[1];
    m[14] = position[2];
    m[15] = 1.0f;
    return m;
}

// A world point in the space of a node at the position, turned about z.
Vector InNodeSpace(const Vector& point, const Vector& position, float turn) {
    const Vector d = Subtract(point, position);
    const float c = std::cos(turn);
    const float s = std::sin(turn);
    return {c * d[0] + s * d[1], -s * d[0] + c * d[1], d[2]};
}

bool IsUnturned(const std::array<float, 4>& rotation) {
    return rotation[0] == 0.0f && rotation[1] == 0.0f && rotation[2] == 0.0f && rotation[3] == 1.0f;
}

// The lit effect's program with the game's defines before both sources; its attributes where the game's
// driver finds them (Vertex 0, Normal 1, TexCoord0 2).
GLuint BuildLitProgram() {
    std::string vertexText;
    std::string fragmentText;
    for (const auto& [name, text] : tools::LitEffectSources()) {
        (name.ends_with(".vert") ? vertexText : fragmentText) = text;
    }
    return BuildProgram(tools::LitEffectDefines(), vertexText, fragmentText, {"Vertex", "Normal", "TexCoord0"},
                        "scene's");
}

// The panels' texture as the game loads it: RGB bytes, one level, linear filters, repeating, anisotropy 2.
GLuint MakeTexture() {
    const tools::PngFileWriter image = tools::SamplePanelTexture();
    if (image.colorType != 2 || image.bitDepth != 8 || image.samples.size() != image.width * image.height * 3) {
        return 0;
    }
    const std::vector<uint8_t> bytes(image.samples.begin(), image.samples.end());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    if (HasExtension("GL_EXT_texture_filter_anisotropic")) {
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, kAnisotropy);
    }
    // Mesa answers the 2.0 request with an ES 3 context, on which the game's driver also says the texture
    // has one level.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version != nullptr && std::strncmp(version, "OpenGL ES 3", 11) == 0) {
        constexpr GLenum kMaxLevel = 0x813D; // GL_TEXTURE_MAX_LEVEL
        glTexParameteri(GL_TEXTURE_2D, kMaxLevel, 0);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), 0,
                 GL_RGB, GL_UNSIGNED_BYTE, bytes.data());
    return texture;
}

// The grid's vertices interleaved and its triangles, in buffers of their own.
void UploadMesh(const tools::SMeshSource& mesh, GLuint& vertexBuffer, GLuint& indexBuffer, GLsizei& indexCount) {
    std::vector<float> vertices;
    const std::size_t count = mesh.positions.size() / 3;
    for (std::size_t v = 0; v < count; ++v) {
        vertices.insert(vertices.end(), {mesh.positions[3 * v], mesh.positions[3 * v + 1], mesh.positions[3 * v + 2],
                                         mesh.normals[3 * v], mesh.normals[3 * v + 1], mesh.normals[3 * v + 2],
                                         mesh.texCoords[2 * v], mesh.texCoords[2 * v + 1]});
    }
    const std::vector<uint16_t>& indices = mesh.buffers.front();
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    indexCount = static_cast<GLsizei>(indices.size());
}

} // namespace

bool HeadlessScene::Create(int width, int height) {
    m_width = width;
    m_height = height;
    const tools::SMeshDatabaseSource source = tools::SampleSceneSource();
    m_animation = source.animation;
    m_program = BuildLitProgram();
    m_texture = MakeTexture();
    if (m_program == 0 || m_texture == 0 || source.lights.size() != 1 || source.cameras.size() != 1) {
        return false;
    }
    m_locations.worldViewProjection = glGetUniformLocation(m_program, "WorldViewProjectionMatrix");
    m_locations.eyePosition = glGetUniformLocation(m_program, "EyePositionOS");
    m_locations.lightPosition = glGetUniformLocation(m_program, "L0_Pos");
    m_locations.lightColor = glGetUniformLocation(m_program, "L0_Color");
    m_locations.lightAttenuation = glGetUniformLocation(m_program, "L0_Att");
    m_locations.rimFactor = glGetUniformLocation(m_program, "RimFactor");
    m_locations.texture = glGetUniformLocation(m_program, "DiffuseTexture");
    m_locations.diffuseColor = glGetUniformLocation(m_program, "diffuseColor");

    // The light: colour bytes red, green, blue, alpha from the lowest.
    const tools::SLightSource& light = source.lights.front();
    for (int i = 0; i < 4; ++i) {
        m_lightColor[static_cast<std::size_t>(i)] = static_cast<float>((light.color >> (8 * i)) & 0xFFu) / 255.0f;
    }
    m_lightIntensity = light.intensity;
    m_lightAttenuation = light.attenuation;
    const tools::SCameraSource& camera = source.cameras.front();
    m_fieldOfView = camera.yFov;
    m_near = camera.zNear;
    m_far = camera.zFar;
    m_look = camera.look;
    m_up = camera.up;

    bool drawable = light.kind == 1;
    for (const tools::SNodeSource& node : source.nodes) {
        drawable = drawable && IsUnturned(node.rotation);
        if (node.light == 0) {
            m_lightPosition = node.position;
        } else if (node.camera == 0) {
            m_eye = node.position;
        } else if (node.mesh >= 0) {
            Panel panel;
            UploadMesh(source.meshes.at(static_cast<std::size_t>(node.mesh)), panel.vertexBuffer, panel.indexBuffer,
                       panel.indexCount);
            panel.color = source.materials.at(static_cast<std::size_t>(node.materials.at(0))).diffuseColor;
            panel.position = node.position;
            for (std::size_t t = 0; t < m_animation.tracks.size(); ++t) {
                const tools::STrackDescription& track = m_animation.tracks[t];
                const int32_t channel = track.samplers.front().channelType;
                if (track.target == node.id && channel == kTurnChannel) {
                    panel.turnTrack = static_cast<int>(t);
                } else if (track.target == node.id && channel == kPositionChannel) {
                    panel.positionTrack = static_cast<int>(t);
                    panel.positionComponent = track.componentMask == 1 ? 0 : track.componentMask == 2 ? 1 : 2;
                }
            }
            m_panels.push_back(panel);
        }
    }
    // Every track moves something drawn here, by one value per key at a time encoding read here.
    for (std::size_t t = 0; t < m_animation.tracks.size(); ++t) {
        const tools::STrackDescription& track = m_animation.tracks[t];
        const tools::SSamplerDescription& sampler = track.samplers.front();
        if (track.target == light.name && sampler.channelType == kIntensityChannel) {
            m_intensityTrack = static_cast<int>(t);
        } else if (sampler.channelType != kTurnChannel && sampler.channelType != kPositionChannel) {
            drawable = false;
        }
        drawable = drawable && sampler.components == 1 && sampler.times.size() >= 2 &&
                   (sampler.timeEncoding == kMillisecondTimes || sampler.timeEncoding == kFrameTimes);
    }
    glViewport(0, 0, width, height);
    return drawable && m_panels.size() == 3;
}

// The track's value at the time, the loop wrapped: linear between its keys, 16-bit keys scaled and offset.
float HeadlessScene::TrackValue(int track, double animationMs) const {
    const tools::STrackDescription& description = m_animation.tracks[static_cast<std::size_t>(track)];
    const tools::SSamplerDescription& sampler = description.samplers.front();
    const double loop = m_animation.wholeAnimation.end - m_animation.wholeAnimation.start;
    const double time = std::fmod(animationMs, loop);
    const auto keyMs = [&sampler](std::size_t key) {
        const double stored = sampler.times[key];
        return sampler.timeEncoding == kFrameTimes ? stored * kKeyFrameMs : stored;
    };
    const auto keyValue = [&description, &sampler](std::size_t key) {
        const float stored = sampler.values[key];
        return description.quantization >= 0 ? stored * description.scales.front() + description.offsets.front()
                                             : stored;
    };
    std::size_t key = 0;
    while (key + 2 < sampler.times.size() && keyMs(key + 1) <= time) {
        ++key;
    }
    const double span = keyMs(key + 1) - keyMs(key);
    const auto along = static_cast<float>(span > 0.0 ? std::clamp((time - keyMs(key)) / span, 0.0, 1.0) : 0.0);
    return keyValue(key) + (keyValue(key + 1) - keyValue(key)) * along;
}

HeadlessScene::Pose HeadlessScene::PoseAt(const Panel& panel, double animationMs) const {
    Pose pose;
    pose.position = panel.position;
    if (panel.positionTrack >= 0) {
        pose.position[static_cast<std::size_t>(panel.positionComponent)] = TrackValue(panel.positionTrack, animationMs);
    }
    if (panel.turnTrack >= 0) {
        pose.turn = TrackValue(panel.turnTrack, animationMs);
    }
    return pose;
}

// The game sorts its solid draws by a key of each material's parameters, and the light's parameters change
// every frame, so the backdrop's place among the three draws changes from frame to frame (in a trace of 60
// frames: first 16 times, between the tiles 27, last 17). The place changes the work: drawn first, the
// backdrop is also shaded where the tiles then cover it. The anchor gives it each place in turn.
void HeadlessScene::Draw(double animationMs, long frame) const {
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const float aspect = static_cast<float>(m_height) / static_cast<float>(m_width);
    const Matrix viewProjection = Multiply(
        QuarterTurn(), Multiply(Perspective(m_fieldOfView, aspect, m_near, m_far), LookAt(m_eye, m_look, m_up)));
    const float intensity = m_intensityTrack >= 0 ? TrackValue(m_intensityTrack, animationMs) : m_lightIntensity;
    const std::array<float, 4> lightColor{m_lightColor[0] * intensity, m_lightColor[1] * intensity,
                                          m_lightColor[2] * intensity, m_lightColor[3] * intensity};
    const std::size_t backdropPlace = static_cast<std::size_t>(frame % 3);
    std::size_t tile = 1;
    for (std::size_t place = 0; place < m_panels.size(); ++place) {
        const Panel& panel = m_panels[place == backdropPlace ? 0 : tile++];
        DrawPanel(panel, PoseAt(panel, animationMs), viewProjection, lightColor);
    }
}

void HeadlessScene::DrawPanel(const Panel& panel, const Pose& pose, const Matrix& viewProjection,
                              const std::array<float, 4>& lightColor) const {
    glUseProgram(m_program);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    const Matrix worldViewProjection = Multiply(viewProjection, Placement(pose.position, pose.turn));
    glUniformMatrix4fv(m_locations.worldViewProjection, 1, GL_FALSE, worldViewProjection.data());
    glUniform3fv(m_locations.eyePosition, 1, InNodeSpace(m_eye, pose.position, pose.turn).data());
    glUniform3fv(m_locations.lightPosition, 1, InNodeSpace(m_lightPosition, pose.position, pose.turn).data());
    glUniform4fv(m_locations.lightColor, 1, lightColor.data());
    glUniform3fv(m_locations.lightAttenuation, 1, m_lightAttenuation.data());
    const float rim = RimFactor(m_eye, pose.position);
    glUniform3f(m_locations.rimFactor, rim, rim, rim);
    glUniform4fv(m_locations.diffuseColor, 1, panel.color.data());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glUniform1i(m_locations.texture, 0);

    glBindBuffer(GL_ARRAY_BUFFER, panel.vertexBuffer);
    for (GLuint attribute = 0; attribute < 3; ++attribute) {
        glEnableVertexAttribArray(attribute);
    }
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kVertexStride, nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kVertexStride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kVertexStride, reinterpret_cast<const void*>(6 * sizeof(float)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, panel.indexBuffer);
    glDrawElements(GL_TRIANGLES, panel.indexCount, GL_UNSIGNED_SHORT, nullptr);
}

} // namespace vesk::bench
