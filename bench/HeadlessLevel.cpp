/*
 * Draws a fixed first-person view of the sample level with plain OpenGL ES 2.0 calls, giving a
 * timing loop a known amount of work. Create must run first, with a current context: it builds
 * three programs, uploads meshes and textures, and works out the values that stay the same between
 * frames, such as the eye, the fog and the chosen lamp. Draw then reads that state to issue a
 * frame in a fixed order, and the only state it moves on is the dummy's clip time and skinned
 * vertices. The interleaved vertex layout is shared knowledge: UploadMesh writes it, BindVertices
 * reads it back and SkinDummy rewrites it in place.
 */
#include "HeadlessLevel.h"

#include "vantor/core/CMatrix4.h"
#include "vantor/core/quaternion.h"

#include "tools/bdae/MeshDatabase.h"
#include "tools/level/SampleFirstPerson.h"
#include "tools/level/SampleLevel.h"
#include "tools/level/SampleLevelFiles.h"
#include "tools/level/SampleLevelLayout.h"
#include "tools/textures/SampleTextures.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vesk::bench {

namespace {

// What the game's level frame takes: the game camera's view (70 degrees across the landscape screen's height
// over its width, near 0.1, far 2000), the eye 1.5 above the player's feet, the textures' sampling (linear,
// nearest mip level: the device profile's "Texture MIN filter" 1) and the sky's depth.
constexpr float kViewFieldDegrees = 70.0f;
constexpr float kNear = 0.1f;
constexpr float kFar = 2000.0f;
constexpr float kEyeHeight = 1.5f;
// The level loads after the device profile applies: its textures take the sample bundle's "Anisotropy" setting.
constexpr float kAnisotropy = 1.0f;
// Just under the cleared depth of 1, so a less-or-equal test lets the sky through where nothing
// was drawn and rejects it behind nearer solids.
constexpr float kSkyDepth = 0.999999f;
// The first-person view's field is wider by this much (radians), and its depths lie in [0, kForegroundDepthFar].
constexpr float kForegroundFovOffset = 0.34906584f;
// A thin slice at the front of the depth buffer: the arms still hide one another inside it, yet
// they pass in front of scene depths greater than 0.001.
constexpr float kForegroundDepthFar = 0.001f;
// Position, normal, texture coordinates and the lightmap's, as the game's mesh buffers interleave them.
constexpr GLuint kPosition = 0;
// These indices follow the order of the attribute names that Create hands to BuildProgram (Vertex,
// TexCoord0, TexCoord1, Normal). Change one and the other has to change with it.
constexpr GLuint kTexCoord0 = 1;
constexpr GLuint kTexCoord1 = 2;
constexpr GLuint kNormal = 3;

// Finds a shader's text by its file name and returns a copy; a name that is not in the list gives
// an empty string.
std::string Source(const std::vector<std::pair<std::string, std::string>>& sources, const std::string& name) {
    for (const auto& [file, text] : sources) {
        if (file == name) {
            return text;
        }
    }
    return {};
}

// The mesh's vertices interleaved as the layout of its streams and each buffer's triangles, in GL buffers; one
// draw a buffer, in the buffer's material.
std::vector<HeadlessLevelDraw> UploadMesh(const tools::SMeshSource& mesh) {
    // Positions and the first texture coordinates are required; normals and lightmap coordinates
    // go in only when the mesh has them, so the vertex size differs between meshes.
    std::vector<float> vertices;
    const std::size_t count = mesh.positions.size() / 3;
    for (std::size_t v = 0; v < count; ++v) {
        vertices.insert(vertices.end(), {mesh.positions[3 * v], mesh.positions[3 * v + 1], mesh.positions[3 * v + 2]});
        if (!mesh.normals.empty()) {
            vertices.insert(vertices.end(), {mesh.normals[3 * v], mesh.normals[3 * v + 1], mesh.normals[3 * v + 2]});
        }
        vertices.insert(vertices.end(), {mesh.texCoords[2 * v], mesh.texCoords[2 * v + 1]});
        if (!mesh.texCoords1.empty()) {
            vertices.insert(vertices.end(), {mesh.texCoords1[2 * v], mesh.texCoords1[2 * v + 1]});
        }
    }
    GLuint vertexBuffer = 0;
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    std::vector<HeadlessLevelDraw> draws;
    // The draws share the one vertex buffer and differ in their index buffers. Texture, colour and
    // position keep their defaults here, for the caller to fill in.
    for (const std::vector<uint16_t>& indices : mesh.buffers) {
        HeadlessLevelDraw draw;
        draw.vertexBuffer = vertexBuffer;
        // Floats per vertex times four bytes: 3 + 3 + 2 is 8 floats or 32 bytes with normals, and
        // 3 + 3 + 2 + 2 is 40 bytes with the lightmap's coordinates too. The division needs at
        // least one vertex.
        draw.stride = static_cast<GLsizei>(vertices.size() / count * sizeof(float));
        draw.normals = !mesh.normals.empty();
        draw.lightmapped = !mesh.texCoords1.empty();
        glGenBuffers(1, &draw.indexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, draw.indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                     indices.data(), GL_STATIC_DRAW);
        draw.indexCount = static_cast<GLsizei>(indices.size());
        draws.push_back(draw);
    }
    return draws;
}

// Binds the draw's buffers to the attributes its program reads.
void BindVertices(const HeadlessLevelDraw& draw) {
    glBindBuffer(GL_ARRAY_BUFFER, draw.vertexBuffer);
    const auto at = [](std::size_t floats) { return reinterpret_cast<const void*>(floats * sizeof(float)); };
    // Counted in floats and moved on only past what the mesh holds: with normals the texture
    // coordinates start at float 6, without them at float 3, and the lightmap's follow two floats
    // later. This has to mirror the order in UploadMesh.
    std::size_t offset = 3;
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, draw.stride, nullptr);
    if (draw.normals) {
        glEnableVertexAttribArray(kNormal);
        glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, draw.stride, at(offset));
        offset += 3;
    } else {
        // Enabled arrays outlast a draw, so one this mesh lacks must be turned off, or the draw
        // would still fetch from the pointer an earlier mesh left behind.
        glDisableVertexAttribArray(kNormal);
    }
    glEnableVertexAttribArray(kTexCoord0);
    glVertexAttribPointer(kTexCoord0, 2, GL_FLOAT, GL_FALSE, draw.stride, at(offset));
    offset += 2;
    if (draw.lightmapped) {
        glEnableVertexAttribArray(kTexCoord1);
        glVertexAttribPointer(kTexCoord1, 2, GL_FLOAT, GL_FALSE, draw.stride, at(offset));
    } else {
        glDisableVertexAttribArray(kTexCoord1);
    }
    // The index buffer has to be bound when glDrawElements runs, since the draws pass a null
    // pointer that means offset 0 in this buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, draw.indexBuffer);
}

// The game's solid states: no blending, no culling, depth tested less or equal and written.
void SolidStates() {
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Sets the sampler uniform of the program in use, so glUseProgram has to come first. It leaves the
// given unit active.
void BindTexture(GLint location, GLuint unit, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(location, static_cast<GLint>(unit));
}

std::array<float, 4> ColorOf(const std::array<float, 3>& color) {
    // The level record holds bytes: the shader gets them over 255.
    const auto channel = [](float value) { return std::round(std::clamp(value, 0.0f, 1.0f) * 255.0f) / 255.0f; };
    return {channel(color[0]), channel(color[1]), channel(color[2]), 1.0f};
}

} // namespace

// Looks up the same names in whichever program it gets. A name the program does not use stays at
// -1, and OpenGL ignores a uniform set at -1, so one struct serves all three programs.
HeadlessLevel::Program HeadlessLevel::Locate(GLuint program) {
    Program located;
    located.program = program;
    located.worldViewProjection = glGetUniformLocation(program, "WorldViewProjectionMatrix");
    located.eyePosition = glGetUniformLocation(program, "EyePositionOS");
    located.texture = glGetUniformLocation(program, "DiffuseTexture");
    located.lightmap = glGetUniformLocation(program, "LightmapTexture");
    located.diffuseColor = glGetUniformLocation(program, "diffuseColor");
    located.fogColor = glGetUniformLocation(program, "FogColor");
    located.fogStartEnd = glGetUniformLocation(program, "FogStartEnd");
    located.lightPosition = glGetUniformLocation(program, "L0_Pos");
    located.lightColor = glGetUniformLocation(program, "L0_Color");
    located.lightAttenuation = glGetUniformLocation(program, "L0_Att");
    located.rimFactor = glGetUniformLocation(program, "RimFactor");
    return located;
}

// Makes a texture on the first request for a name and returns the cached one afterwards, so the
// wrap mode of the first request holds for later ones. Returns 0, and caches nothing, when no
// image has the name; Create takes that 0 as a scene it cannot draw.
GLuint HeadlessLevel::TextureOf(const std::string& name, bool repeat) {
    if (const auto found = m_textures.find(name); found != m_textures.end()) {
        return found->second;
    }
    const tools::RgbaImage* image = nullptr;
    // The search does not stop at a match, so of two images with the same name the later one in
    // the list is used.
    for (const auto& [file, texture] : m_images) {
        image = file == name ? &texture : image;
    }
    if (image == nullptr) {
        return 0;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    // The anisotropy parameter exists only with the extension; without it the call would raise an
    // OpenGL error.
    if (HasExtension("GL_EXT_texture_filter_anisotropic")) {
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, kAnisotropy);
    }
    // The minifying filter reads mip levels, so the chain has to be uploaded in full: a texture
    // with levels missing is incomplete and does not sample its image. Four bytes a pixel keep the
    // rows on the default unpack alignment of 4.
    const std::vector<tools::RgbaImage> levels = tools::MakeMipChain(*image);
    for (std::size_t level = 0; level < levels.size(); ++level) {
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA, static_cast<GLsizei>(levels[level].width),
                     static_cast<GLsizei>(levels[level].height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     levels[level].pixels.data());
    }
    m_textures[name] = texture;
    return texture;
}

// Does the work that must not fall inside a timed frame. From the zones on, a scene that does not
// fit clears the drawable flag and the set-up carries on, so the result is known only at the end;
// a material index out of range throws from at().
bool HeadlessLevel::Create(int width, int height) {
    m_width = width;
    m_height = height;
    const auto sources = tools::LevelEffectSources();
    // The order of the attribute names matters: it is the order of the constants kPosition,
    // kTexCoord0, kTexCoord1 and kNormal, which BindVertices uses.
    m_lightmapped = Locate(BuildProgram(tools::LightmappedEffectDefines(), Source(sources, "MeshLightmapped.vert"),
                                        Source(sources, "MeshLightmapped.frag"),
                                        {"Vertex", "TexCoord0", "TexCoord1", "Normal"}, "lightmapped"));
    m_unlit = Locate(BuildProgram("", Source(sources, "MeshUnlit.vert"), Source(sources, "MeshUnlit.frag"),
                                  {"Vertex", "TexCoord0", "TexCoord1", "Normal"}, "unlit"));
    const auto lit = tools::LitEffectSources();
    m_lit = Locate(BuildProgram(tools::LitEffectDefines(), Source(lit, "MeshLit.vert"), Source(lit, "MeshLit.frag"),
                                {"Vertex", "TexCoord0", "TexCoord1", "Normal"}, "lit"));
    if (m_lightmapped.program == 0 || m_unlit.program == 0 || m_lit.program == 0) {
        return false;
    }
    // The images must be listed before the first TextureOf call, which finds them by name. Each
    // zone's lightmap joins under the zone's name plus "_light.tga", and a material has to name it
    // exactly so.
    m_images = tools::SampleLevelTextures();
    for (const tools::SSampleZoneScene& zone : tools::SampleZoneScenes()) {
        m_images.emplace_back(zone.name + "_light.tga", zone.lightmap);
    }

    // The zones' geometry: each buffer in its material's texture and lightmap.
    bool drawable = true;
    for (const tools::SSampleZoneScene& zone : tools::SampleZoneScenes()) {
        const tools::SMeshDatabaseSource& scene = zone.scene;
        // One mesh and one node a zone, because only the first mesh is uploaded and the node
        // serves just to map each buffer to its material. The vertices are drawn as world
        // coordinates, without a placement of the node.
        drawable = drawable && scene.meshes.size() == 1 && scene.nodes.size() == 1;
        std::vector<HeadlessLevelDraw> draws = UploadMesh(scene.meshes.front());
        for (std::size_t b = 0; b < draws.size(); ++b) {
            const tools::SMaterialSource& material =
                scene.materials.at(static_cast<std::size_t>(scene.nodes.front().materials.at(b)));
            drawable = drawable && material.shading == tools::EMaterialShading::Lightmapped;
            // The surface texture repeats so that it can tile, while the lightmap is clamped so
            // that filtering at its border does not blend in the opposite edge.
            draws[b].texture = TextureOf(material.texture, true);
            draws[b].lightmap = TextureOf(material.lightmap, false);
            draws[b].color = material.diffuseColor;
            drawable = drawable && draws[b].texture != 0 && draws[b].lightmap != 0;
            // Zones are appended one after another, and the count after the first is kept as the
            // split point: if it adds 4 draws, Draw takes 0 to 3 before the dummy and the rest
            // after it.
            m_geometry.push_back(draws[b]);
        }
        // The first zone is the one the player starts in.
        m_startZoneDraws = m_startZoneDraws == 0 ? m_geometry.size() : m_startZoneDraws;
    }
    // The sky: six faces of its own textures, clamped.
    const tools::SMeshDatabaseSource sky = tools::SampleSkyScene();
    // Face i takes material i directly, not through a node's list. Clamping keeps linear filtering
    // from pulling in the far edge of a face, which would show as seams along the box.
    m_sky = UploadMesh(sky.meshes.front());
    for (std::size_t face = 0; face < m_sky.size(); ++face) {
        m_sky[face].texture = TextureOf(sky.materials.at(face).texture, false);
        drawable = drawable && m_sky[face].texture != 0;
    }
    // The dummy, lit by the nearest lamp of the level's records as the frame chooses it: one skinned body at its
    // place, in its one material.
    const tools::SSampleLevelLayout& layout = tools::SampleLevelLayout();
    const tools::SMeshDatabaseSource dummy = tools::SampleDummyScene();
    // The body stays in memory after the upload, since SkinDummy starts from its bind pose and
    // weights on every frame and overwrites the buffer's contents.
    m_body = tools::SampleHumanoidBody();
    const std::vector<HeadlessLevelDraw> body = UploadMesh(m_body.mesh);
    drawable = drawable && body.size() == 1 && dummy.skins.size() == 1;
    if (!body.empty()) {
        m_dummy = body.front();
        m_dummy.texture = TextureOf(dummy.materials.front().texture, true);
        m_dummy.color = dummy.materials.front().diffuseColor;
        m_dummy.position = {layout.dummy.X, layout.dummy.Y, layout.dummy.Z};
        drawable = drawable && m_dummy.texture != 0;
    }
    // The arms scene's pistol node (the gun and the arms that hold it) at its hip place; the muzzle's flash shows
    // only on a shot.
    m_images.emplace_back("sample_arms.tga", tools::ArmsTexture());
    const tools::SMeshDatabaseSource arms = tools::SamplePistolScene("sample_arms.tga", "sample_flash.tga");
    const tools::SNodeSource& pistol = arms.nodes.front();
    m_arms = UploadMesh(arms.meshes.at(static_cast<std::size_t>(pistol.mesh)));
    for (std::size_t b = 0; b < m_arms.size(); ++b) {
        const tools::SMaterialSource& material =
            arms.materials.at(static_cast<std::size_t>(pistol.materials.at(b)));
        drawable = drawable && material.shading == tools::EMaterialShading::Unlit;
        m_arms[b].texture = TextureOf(material.texture, false);
        drawable = drawable && m_arms[b].texture != 0;
    }
    const tools::SPistolPlacement hip = tools::SamplePistolPlacement("Idle", 0);
    vantor::core::matrix4 place;
    // The rotation and translation go into one matrix, whose elements are then copied as they lie;
    // both matrix types therefore have to keep the same element order.
    place.setRotationFromQuaternion(
        vantor::core::quaternion(hip.rotation[0], hip.rotation[1], hip.rotation[2], hip.rotation[3]));
    place.setTranslation({hip.position[0], hip.position[1], hip.position[2]});
    Matrix local{};
    std::copy(std::begin(place.M), std::end(place.M), local.begin());
    const tools::SPointLightSource* nearest = nullptr;
    float nearestScore = 0.0f;
    for (const tools::SPointLightSource& lamp : layout.lighting.pointLights) {
        // Distance to the lamp's edge, not its centre: a lamp 8 away with radius 5 scores 3 and
        // beats one 6 away with radius 2, which scores 4. Inside a lamp's radius the score is
        // negative. On a tie the earlier lamp stays.
        const float score = (lamp.position - layout.dummy).getLength() - lamp.radius;
        if (nearest == nullptr || score < nearestScore) {
            nearest = &lamp;
            nearestScore = score;
        }
    }
    drawable = drawable && nearest != nullptr;
    if (nearest != nullptr) {
        m_lampPosition = {nearest->position.X, nearest->position.Y, nearest->position.Z};
        m_lampColor = {nearest->color[0], nearest->color[1], nearest->color[2], 1.0f};
        // The middle term falls as the radius grows: a radius of 5 gives 0.2. The radius must not
        // be zero.
        m_lampAttenuation = {1.0f, 1.0f / nearest->radius, 0.0f};
    }
    m_eye = {tools::kSampleStartX, 0.0f, tools::kSampleFloorZ + kEyeHeight};
    // The view's space is the world's turned by nothing: it looks along +y with +z up.
    m_armsWorld = Multiply(Translation(m_eye), local);
    m_fogColor = ColorOf(tools::kSkyHorizonColor);
    // The third value is the reciprocal of the fog's depth, worked out once here: near 10 and far
    // 60 would give 0.02. The two distances must differ.
    m_fogStartEnd = {tools::kSampleFogNear, tools::kSampleFogFar,
                     1.0f / (tools::kSampleFogFar - tools::kSampleFogNear)};
    // Set once for all frames, as Draw does not set it again; code that changes the viewport in
    // this context has to restore it.
    glViewport(0, 0, width, height);
    return drawable;
}

// Const, but not free of effects: each call moves the dummy's clip on through mutable members, so
// two calls in a row do not draw the same pose.
void HeadlessLevel::Draw() const {
    // The write masks also apply to glClear, so they have to be open before it or the old colour
    // or depth would survive.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The landscape screen is the surface turned a quarter.
    const float aspect = static_cast<float>(m_height) / static_cast<float>(m_width);
    // The given field spans the wide side, so dividing by the aspect yields the field of the short
    // side: at 640x960 the aspect is 1.5, and 70 degrees become about 46.7, or 0.814 radians.
    const float fieldOfView = kViewFieldDegrees / aspect * static_cast<float>(M_PI) / 180.0f;
    // The products apply from right to left: the view first, then the projection, and last the
    // quarter turn that lays the landscape picture onto the upright surface.
    const Matrix viewProjection = Multiply(
        QuarterTurn(), Multiply(Perspective(fieldOfView, aspect, kNear, kFar), LookAt(m_eye, {0, 1, 0}, {0, 0, 1})));
    // Front to back, as the game's frame orders its solids: the zone the player stands in, the dummy, the zone seen
    // through the portal; then, as the game draws a depth-tested sky, the sky where they leave pixels.
    for (std::size_t d = 0; d < m_startZoneDraws; ++d) {
        DrawGeometry(m_geometry[d], viewProjection);
    }
    // Must come before DrawDummy, which reads the vertex buffer this call refills.
    SkinDummy();
    DrawDummy(m_dummy, viewProjection);
    for (std::size_t d = m_startZoneDraws; d < m_geometry.size(); ++d) {
        DrawGeometry(m_geometry[d], viewProjection);
    }
    DrawSky(viewProjection);
    // The arms and pistol last, in front of everything, as the game's foreground pass draws them.
    const Matrix foreground =
        Multiply(QuarterTurn(), Multiply(Perspective(fieldOfView + kForegroundFovOffset, aspect, kNear, kFar),
                                         LookAt(m_eye, {0, 1, 0}, {0, 0, 1})));
    // The wider field applies to this matrix alone; the scene's own matrix is left as it was.
    DrawArms(foreground);
}

void HeadlessLevel::DrawArms(const Matrix& foregroundViewProjection) const {
    // The buffers are placed by the arms' world matrix from Create, and the narrow depth range
    // puts them in front without clearing the depth buffer.
    DrawUnlit(m_arms, Multiply(foregroundViewProjection, m_armsWorld), 0.0f, kForegroundDepthFar);
}

// Blends the bind-pose vertices by up to four bones each and uploads the result. The cost on the
// processor and the upload are part of the measured frame.
void HeadlessLevel::SkinDummy() const {
    const tools::SHumanoidClip& idle = tools::SampleHumanoidClips().front();
    const std::vector<tools::SHumanoidBonePose> pose = tools::SampleHumanoidPose(idle, m_idleMs);
    // Steps after the pose is taken, so the first frame shows time 0. The step is a fixed 16 ms
    // whatever the real time, which keeps the sequence of poses the same at any speed. It wraps at
    // the clip's length: in a clip of 1000 ms, 992 is followed by 8.
    m_idleMs = (m_idleMs + 16) % (idle.end - idle.start);
    const std::vector<tools::SHumanoidBone>& bones = tools::SampleHumanoidBones();
    // Each bone's palette entry: its rotation, and the translation that takes its joint to its posed place.
    std::vector<vantor::core::matrix4> palette(bones.size());
    for (std::size_t b = 0; b < bones.size(); ++b) {
        const auto& r = pose[b].rotation;
        palette[b].setRotationFromQuaternion(vantor::core::quaternion(r[0], r[1], r[2], r[3]));
        const vantor::core::vector3df joint(bones[b].joint[0], bones[b].joint[1], bones[b].joint[2]);
        const vantor::core::vector3df place(pose[b].position[0], pose[b].position[1], pose[b].position[2]);
        // Solves rotation * joint + translation = place, so the rotation has to be set first. For
        // example, a joint at (0, 0, 1) turned to (0, -1, 0) with its place at (0, 0, 1) needs the
        // translation (0, 1, 1).
        palette[b].setTranslation(place - palette[b].rotateVect(joint));
    }
    const tools::SMeshSource& mesh = m_body.mesh;
    const std::size_t count = mesh.positions.size() / 3;
    // Eight floats a vertex: position, normal and texture coordinates. The size is the same on
    // each frame, so the storage is allocated once and then reused.
    m_skinned.resize(count * 8);
    for (std::size_t v = 0; v < count; ++v) {
        const vantor::core::vector3df point(mesh.positions[3 * v], mesh.positions[3 * v + 1], mesh.positions[3 * v + 2]);
        const vantor::core::vector3df normal(mesh.normals[3 * v], mesh.normals[3 * v + 1], mesh.normals[3 * v + 2]);
        vantor::core::vector3df skinnedPoint(0, 0, 0);
        vantor::core::vector3df skinnedNormal(0, 0, 0);
        const tools::SHumanoidVertexWeights& weights = m_body.weights[v];
        for (std::size_t slot = 0; slot < 4; ++slot) {
            // An empty slot adds nothing, and skipping it also means that its bone index is never
            // used to read the palette.
            if (weights.weights[slot] == 0.0f) {
                continue;
            }
            const vantor::core::matrix4& bone = palette[weights.bones[slot]];
            // A weighted sum of the places each bone alone would give: x values of 1 and 2 with
            // weights 0.75 and 0.25 make 1.25. The weights of a vertex have to add up to 1, or the
            // point is pulled towards or away from the origin.
            skinnedPoint += bone.transformVect(point) * weights.weights[slot];
            // Normals are directions, so they take the bone's rotation without its translation. A
            // blend of differing directions comes out shorter than 1 and is stored at that length.
            skinnedNormal += bone.rotateVect(normal) * weights.weights[slot];
        }
        float* out = &m_skinned[8 * v];
        out[0] = skinnedPoint.X;
        out[1] = skinnedPoint.Y;
        out[2] = skinnedPoint.Z;
        out[3] = skinnedNormal.X;
        out[4] = skinnedNormal.Y;
        out[5] = skinnedNormal.Z;
        // Texture coordinates do not change with the pose, but they sit between the moving values,
        // so they are written again to let one upload replace the whole buffer.
        out[6] = mesh.texCoords[2 * v];
        out[7] = mesh.texCoords[2 * v + 1];
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_dummy.vertexBuffer);
    // Overwrites the storage UploadMesh allocated, so the sizes have to agree. They do while the
    // body's mesh has normals and no lightmap coordinates, which is the same 8 floats a vertex.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_skinned.size() * sizeof(float)), m_skinned.data());
}

void HeadlessLevel::DrawSky(const Matrix& viewProjection) const {
    // Moving the box to the eye keeps the viewer at its centre wherever the eye stands. Equal near
    // and far depths give each sky pixel the same depth, whatever the size of the box.
    DrawUnlit(m_sky, Multiply(viewProjection, Translation(m_eye)), kSkyDepth, kSkyDepth);
}

void HeadlessLevel::DrawUnlit(const std::vector<HeadlessLevelDraw>& draws, const Matrix& worldViewProjection,
                              float depthNear, float depthFar) const {
    // The range is global state and applies to the whole list; it maps the depths after
    // projection, so the matrix needs no change.
    glDepthRangef(depthNear, depthFar);
    for (const HeadlessLevelDraw& draw : draws) {
        glUseProgram(m_unlit.program);
        SolidStates();
        glUniformMatrix4fv(m_unlit.worldViewProjection, 1, GL_FALSE, worldViewProjection.data());
        BindTexture(m_unlit.texture, 0, draw.texture);
        BindVertices(draw);
        glDrawElements(GL_TRIANGLES, draw.indexCount, GL_UNSIGNED_SHORT, nullptr);
    }
    // Back to the full range, or the next frame's solids would be squeezed into the arms' slice.
    glDepthRangef(0.0f, 1.0f);
}

void HeadlessLevel::DrawGeometry(const HeadlessLevelDraw& draw, const Matrix& viewProjection) const {
    const Program& p = m_lightmapped;
    glUseProgram(p.program);
    SolidStates();
    // The zones' vertices are already in world space, so the view and projection serve as the
    // whole matrix, and the eye below can be passed without conversion.
    glUniformMatrix4fv(p.worldViewProjection, 1, GL_FALSE, viewProjection.data());
    glUniform3fv(p.eyePosition, 1, m_eye.data());
    glUniform4fv(p.diffuseColor, 1, draw.color.data());
    glUniform4fv(p.fogColor, 1, m_fogColor.data());
    glUniform3fv(p.fogStartEnd, 1, m_fogStartEnd.data());
    BindTexture(p.texture, 0, draw.texture);
    // Unit 1, since the surface texture holds unit 0 in the same draw.
    BindTexture(p.lightmap, 1, draw.lightmap);
    BindVertices(draw);
    glDrawElements(GL_TRIANGLES, draw.indexCount, GL_UNSIGNED_SHORT, nullptr);
}

// The dummy is only moved, never turned, so going from world to its own space is a plain
// subtraction. A rotation added here would have to be undone for the eye and the lamp as well.
void HeadlessLevel::DrawDummy(const HeadlessLevelDraw& draw, const Matrix& viewProjection) const {
    const Program& p = m_lit;
    glUseProgram(p.program);
    SolidStates();
    const Matrix worldViewProjection = Multiply(viewProjection, Translation(draw.position));
    glUniformMatrix4fv(p.worldViewProjection, 1, GL_FALSE, worldViewProjection.data());
    // The shader gets the eye relative to the dummy: an eye at (0, 0, 1.5) and a dummy at (0, 5,
    // 0) give (0, -5, 1.5).
    glUniform3fv(p.eyePosition, 1, Subtract(m_eye, draw.position).data());
    glUniform3fv(p.lightPosition, 1, Subtract(m_lampPosition, draw.position).data());
    glUniform4fv(p.lightColor, 1, m_lampColor.data());
    glUniform3fv(p.lightAttenuation, 1, m_lampAttenuation.data());
    // Worked out from the two world positions, once for the whole body, and the same value goes to
    // all three channels.
    const float rim = RimFactor(m_eye, draw.position);
    glUniform3f(p.rimFactor, rim, rim, rim);
    glUniform4fv(p.diffuseColor, 1, draw.color.data());
    BindTexture(p.texture, 0, draw.texture);
    BindVertices(draw);
    glDrawElements(GL_TRIANGLES, draw.indexCount, GL_UNSIGNED_SHORT, nullptr);
}

} // namespace vesk::bench
