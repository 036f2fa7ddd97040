/*
 * Builds the bytes of a scene database in memory from a plain description: images, effects,
 * materials, geometry, lights, cameras, controllers, rectangles, the node tree and what hangs on
 * it. Records refer to each other by "#" names and by table indices, so the image and effect
 * orders fixed at the start have to agree with the indices the materials store later. A mesh goes
 * either through the writer into geometry chunks or, when streamed, into a relocatable block
 * behind the file's main part; both ways share the same layout helpers. A streamed database is
 * written twice, because the blocks' file offsets depend on the size of what comes before them.
 * The GLSL sources that the effects name are handed out separately.
 */
#include "tools/bdae/MeshDatabase.h"

#include "tools/bdae/CBdaeWriter.h"
#include "tools/bdae/DefaultEffectsDatabase.h"
#include "vantor/collada/EffectParameterTypes.h"
#include "vantor/video/E_SHADER_PARAMETER_SEMANTIC.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>

namespace tools {

namespace {

using W = CBdaeWriter;
using namespace vantor::collada;

// Codes stored in the mesh records. The attribute numbers serve twice, as a stream's attribute and
// as its bit in the mesh's mask: positions take bit 0, so a mesh with normals and both coordinate
// sets has the mask 0x10007.
constexpr int32_t kFloat = 6;
constexpr int32_t kTriangles = 6;
constexpr int32_t k16BitIndices = 1;
constexpr int32_t kNormal = 16;
constexpr int32_t kTexCoord0 = 1;
constexpr int32_t kTexCoord1 = 2;

// The effect's pass stores these names and LitEffectSources returns the texts under them, so both
// sides have to take them from here.
constexpr const char* kLitVertexSourceName = "MeshLit.vert";
constexpr const char* kLitFragmentSourceName = "MeshLit.frag";

// Per-vertex lighting in the node's space by the light the game's frame chooses for the node: its position
// "L0_Pos" (in the node's space), colour "L0_Color" and attenuation "L0_Att" (constant, linear, quadratic),
// with an ambient term, and a rim at grazing angles that "RimFactor" fades in with the node's camera distance.
constexpr const char* kLitVertexSource = R"(attribute highp vec4 Vertex;
attribute mediump vec3 Normal;
attribute mediump vec2 TexCoord0;
uniform highp mat4 WorldViewProjectionMatrix;
uniform highp vec3 EyePositionOS;
uniform highp vec3 L0_Pos;
uniform mediump vec4 L0_Color;
uniform mediump vec3 L0_Att;
uniform mediump vec3 RimFactor;
varying mediump vec3 vLight;
varying mediump vec2 vTexCoord0;
void main(void)
{
    vec3 normal = normalize(Normal);
    vec3 toLight = L0_Pos - Vertex.xyz;
    float distance = length(toLight);
    float falloff = 1.0 / max(L0_Att.x + L0_Att.y * distance + L0_Att.z * distance * distance, 1e-4);
    vec3 diffuse = L0_Color.rgb * max(dot(normal, toLight / max(distance, 1e-4)), 0.0) * falloff;
    // Clamped at 1 too: a face turned straight at the eye can round a little above 1, and pow of a negative
    // base is undefined (NaN on Mesa, a white face).
    float facing = clamp(dot(normal, normalize(EyePositionOS - Vertex.xyz)), 0.0, 1.0);
    float rim = pow(1.0 - facing, 3.0) * RimFactor.x;
    vLight = AMBIENT + diffuse + RIM * rim;
    vTexCoord0 = TexCoord0;
    gl_Position = WorldViewProjectionMatrix * Vertex;
}
)";

// step(0.5, x) is 0 left of 0.5 and 1 from there on, so the mask is the colour's alpha on the left
// half and 0 on the right. The light is multiplied in after the mask, which keeps the painted half
// shaded like the rest. Alpha comes from the texture and diffuseColor, untouched by the light.
constexpr const char* kLitFragmentSource = R"(precision mediump float;
uniform sampler2D DiffuseTexture;
uniform lowp vec4 diffuseColor;
#ifdef COLOR_MASK
uniform lowp vec4 ColorMaskColor;
#endif
varying mediump vec3 vLight;
varying mediump vec2 vTexCoord0;
void main(void)
{
    vec4 color = texture2D(DiffuseTexture, vTexCoord0) * diffuseColor;
#ifdef COLOR_MASK
    // The mask colour paints the texture's left half (a figure's suit) by its alpha.
    float mask = (1.0 - step(0.5, vTexCoord0.x)) * ColorMaskColor.a;
    color.rgb = mix(color.rgb, ColorMaskColor.rgb, mask);
#endif
    gl_FragColor = vec4(min(color.rgb * vLight, vec3(1.0)), color.a);
}
)";

constexpr const char* kLightmappedVertexSourceName = "MeshLightmapped.vert";
constexpr const char* kLightmappedFragmentSourceName = "MeshLightmapped.frag";
constexpr const char* kUnlitVertexSourceName = "MeshUnlit.vert";
constexpr const char* kUnlitFragmentSourceName = "MeshUnlit.frag";

// A surface's texture times its baked light, fogged by the distance from the eye (in the node's space, which a
// level's static geometry shares with the world). The fog's distance is taken per pixel: large faces would bend it.
constexpr const char* kLightmappedVertexSource = R"(attribute highp vec4 Vertex;
attribute mediump vec2 TexCoord0;
attribute mediump vec2 TexCoord1;
uniform highp mat4 WorldViewProjectionMatrix;
uniform highp vec3 EyePositionOS;
varying mediump vec2 vTexCoord0;
varying mediump vec2 vTexCoord1;
varying highp vec3 vToEye;
void main(void)
{
    vTexCoord0 = TexCoord0;
    vTexCoord1 = TexCoord1;
    vToEye = EyePositionOS - Vertex.xyz;
    gl_Position = WorldViewProjectionMatrix * Vertex;
}
)";

// FogStartEnd.z is a factor on the distance beyond x, so it has to hold one over the fog's length;
// y is not read. With x = 10 and z = 0.02 a pixel 35 away gets (35 - 10) * 0.02 = 0.5, half fog.
// The lit colour is clamped at 1 before the mix, so a bright surface cannot outshine full fog.
// LIGHTMAP_SCALE comes from LightmappedEffectDefines.
constexpr const char* kLightmappedFragmentSource = R"(precision mediump float;
uniform sampler2D DiffuseTexture;
uniform sampler2D LightmapTexture;
uniform lowp vec4 diffuseColor;
uniform lowp vec4 FogColor;
uniform highp vec3 FogStartEnd;
varying mediump vec2 vTexCoord0;
varying mediump vec2 vTexCoord1;
varying highp vec3 vToEye;
void main(void)
{
    vec3 color = texture2D(DiffuseTexture, vTexCoord0).rgb * diffuseColor.rgb;
    vec3 lit = min(color * texture2D(LightmapTexture, vTexCoord1).rgb * LIGHTMAP_SCALE, vec3(1.0));
    float fog = clamp((length(vToEye) - FogStartEnd.x) * FogStartEnd.z, 0.0, 1.0);
    gl_FragColor = vec4(mix(lit, FogColor.rgb, fog), 1.0);
}
)";

// Needs neither normals nor a second coordinate set, so meshes without them can use it.
constexpr const char* kUnlitVertexSource = R"(attribute highp vec4 Vertex;
attribute mediump vec2 TexCoord0;
uniform highp mat4 WorldViewProjectionMatrix;
varying mediump vec2 vTexCoord0;
void main(void)
{
    vTexCoord0 = TexCoord0;
    gl_Position = WorldViewProjectionMatrix * Vertex;
}
)";

// The texture's alpha is dropped and 1 is written, so a transparent texel still gives its colour
// at full strength.
constexpr const char* kUnlitFragmentSource = R"(precision mediump float;
uniform sampler2D DiffuseTexture;
varying mediump vec2 vTexCoord0;
void main(void)
{
    gl_FragColor = vec4(texture2D(DiffuseTexture, vTexCoord0).rgb, 1.0);
}
)";

constexpr const char* kParticleVertexSourceName = "MeshParticle.vert";
constexpr const char* kParticleFragmentSourceName = "MeshParticle.frag";

// Particle quads: the colour their system baked into each vertex, tinted by the material's colour (which the
// system sets to white while a colour channel drives the vertices).
constexpr const char* kParticleVertexSource = R"(attribute highp vec4 Vertex;
attribute lowp vec4 Color;
uniform highp mat4 WorldViewProjectionMatrix;
varying lowp vec4 vColor;
void main(void)
{
    vColor = Color;
    gl_Position = WorldViewProjectionMatrix * Vertex;
}
)";

// The alpha of vertex and material is multiplied along but not written; the output is opaque.
constexpr const char* kParticleFragmentSource = R"(precision mediump float;
uniform lowp vec4 diffuseColor;
varying lowp vec4 vColor;
void main(void)
{
    gl_FragColor = vec4((vColor * diffuseColor).rgb, 1.0);
}
)";

// Wrap words for SamplerWords, which stores the same one for s and t.
constexpr uint32_t kWrapRepeat = 0;
constexpr uint32_t kWrapClampToEdge = 2;

// Adds sizeof(T) raw bytes, so the argument's type decides the width in the file: a uint16_t adds
// 2 bytes, an int32_t 4. Cast a value such as a size() before passing it, or it takes the width of
// std::size_t.
template <class T> void append(std::string& bytes, T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T)); // the machines we build on are little-endian, as the format
    bytes.append(raw, sizeof(T));
}

// Overwrites bytes that are already there and does not grow the string, so position + sizeof(T)
// has to lie within it. The callers name T themselves, which fixes the field's width whatever type
// the value has.
template <class T> void put(std::string& bytes, uint32_t position, T value) {
    std::memcpy(bytes.data() + position, &value, sizeof(T));
}

// The defaults describe a mesh of positions alone: 12 bytes a vertex, one stream, mask bit 0.
// Positions own offset 0, so an optional attribute whose offset is still 0 is absent.
struct SLayout {
    uint32_t stride = 12;
    uint32_t normalOffset = 0;
    uint32_t texCoordOffset = 0;
    uint32_t texCoord1Offset = 0;
    uint32_t mask = 1;
    int32_t streamCount = 1;
};

// The order within a vertex is position, normal, first and second texture coordinates; a missing
// attribute moves the later ones down. With all four the offsets are 0, 12, 24 and 32 and the
// stride is 40; without normals the first coordinates start at 12. vertexBytes has to append in
// this same order, or the stream records point at the wrong data.
SLayout layoutOf(const SMeshSource& mesh) {
    SLayout layout;
    if (!mesh.normals.empty()) {
        layout.normalOffset = layout.stride;
        layout.stride += 12;
        layout.mask |= 1u << kNormal;
        ++layout.streamCount;
    }
    if (!mesh.texCoords.empty()) {
        layout.texCoordOffset = layout.stride;
        layout.stride += 8;
        layout.mask |= 1u << kTexCoord0;
        ++layout.streamCount;
    }
    if (!mesh.texCoords1.empty()) {
        layout.texCoord1Offset = layout.stride;
        layout.stride += 8;
        layout.mask |= 1u << kTexCoord1;
        ++layout.streamCount;
    }
    return layout;
}

// Interleaves the attributes vertex by vertex. The count comes from the positions alone, so each
// other array that is not empty needs an entry for every vertex: three floats for a normal, two
// for a coordinate pair.
std::string vertexBytes(const SMeshSource& mesh) {
    std::string bytes;
    const std::size_t count = mesh.positions.size() / 3;
    bytes.reserve(count * layoutOf(mesh).stride);
    for (std::size_t v = 0; v < count; ++v) {
        for (int c = 0; c < 3; ++c) {
            append(bytes, mesh.positions[3 * v + c]);
        }
        // Testing for an empty array inside the loop's condition leaves the attribute out of every
        // vertex, just as layoutOf leaves it out of the stride.
        for (int c = 0; !mesh.normals.empty() && c < 3; ++c) {
            append(bytes, mesh.normals[3 * v + c]);
        }
        for (int c = 0; !mesh.texCoords.empty() && c < 2; ++c) {
            append(bytes, mesh.texCoords[2 * v + c]);
        }
        for (int c = 0; !mesh.texCoords1.empty() && c < 2; ++c) {
            append(bytes, mesh.texCoords1[2 * v + c]);
        }
    }
    return bytes;
}

std::string indexBytes(const std::vector<uint16_t>& indices) {
    std::string bytes;
    for (const uint16_t index : indices) {
        append(bytes, index);
    }
    // Pads with zeros to a multiple of four, so that what follows stays aligned: three indices
    // make 6 bytes and become 8. The records take their counts and sizes from the index list, so
    // the padding is not counted as indices.
    bytes.resize((bytes.size() + 3) & ~std::size_t{3}, '\0');
    return bytes;
}

// The result is the minimum x, y, z followed by the maximum x, y, z, with i % 3 as the axis. The
// points (1, 2, 3) and (-1, 5, 0) give {-1, 2, 0, 1, 5, 3}. Without positions the box keeps its
// start values, its minimum above its maximum.
std::array<float, 6> boxOf(const SMeshSource& mesh) {
    constexpr float kMax = std::numeric_limits<float>::max();
    std::array<float, 6> box{kMax, kMax, kMax, -kMax, -kMax, -kMax};
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        box[i % 3] = std::min(box[i % 3], mesh.positions[i]);
        box[3 + i % 3] = std::max(box[3 + i % 3], mesh.positions[i]);
    }
    return box;
}

// The stream records (attribute, value type, component count, offset, stride) of the layout.
struct SStreamRecord {
    int32_t attribute;
    int32_t components;
    // In bytes from the vertex's start, and 16 bits wide like the field it is written to.
    uint16_t offset;
};

// The records are sorted by attribute number, while in the vertex bytes the normal lies straight
// after the position. The offsets carry the difference: with all four attributes the records are
// 0, 1, 2 and 16 with the offsets 0, 24, 32 and 12.
std::vector<SStreamRecord> streamsOf(const SMeshSource& mesh) {
    const SLayout layout = layoutOf(mesh);
    std::vector<SStreamRecord> streams{{0, 3, 0}};
    if (!mesh.texCoords.empty()) {
        streams.push_back({kTexCoord0, 2, static_cast<uint16_t>(layout.texCoordOffset)});
    }
    if (!mesh.texCoords1.empty()) {
        streams.push_back({kTexCoord1, 2, static_cast<uint16_t>(layout.texCoord1Offset)});
    }
    if (!mesh.normals.empty()) {
        streams.push_back({kNormal, 3, static_cast<uint16_t>(layout.normalOffset)});
    }
    return streams;
}

// Mesh data in the main data, its vertex and index data in geometry chunks.
W::TRecord<SMesh> addMeshData(W& writer, const SMeshSource& source) {
    const SLayout layout = layoutOf(source);
    const std::string vertices = vertexBytes(source);
    // The vertices get a chunk of their own and so does each index list below. A record can
    // therefore point at its data by the chunk's number alone.
    const int32_t vertexChunk = writer.addChunk(kGeometryChunk);
    writer.addBytes(vertices, vertexChunk);
    const auto mesh = writer.add<SMesh>();
    writer.set(mesh, SMesh::vertexCount, static_cast<int32_t>(source.positions.size() / 3));
    writer.set(mesh, SMesh::attributeMask, layout.mask);
    const std::vector<SStreamRecord> records = streamsOf(source);
    const auto streams = writer.addTable<SVertexStream>(static_cast<int32_t>(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto stream = streams[static_cast<int32_t>(i)];
        writer.set(stream, SVertexStream::attribute, records[i].attribute);
        writer.set(stream, SVertexStream::valueType, kFloat);
        writer.set(stream, SVertexStream::componentCount, records[i].components);
        writer.set(stream, SVertexStream::offset, records[i].offset);
        // The attributes are interleaved, so all streams of a mesh share one stride and differ by
        // offset.
        writer.set(stream, SVertexStream::stride, static_cast<uint16_t>(layout.stride));
    }
    writer.set(mesh, SMesh::streams, streams);
    writer.set(mesh, SMesh::vertexDataSize, static_cast<uint32_t>(vertices.size()));
    writer.set(mesh, SMesh::vertexData, W::chunkData(vertexChunk));
    const auto buffers = writer.addTable<SMeshBuffer>(static_cast<int32_t>(source.buffers.size()));
    for (std::size_t b = 0; b < source.buffers.size(); ++b) {
        const auto buffer = buffers[static_cast<int32_t>(b)];
        const std::string indices = indexBytes(source.buffers[b]);
        const int32_t indexChunk = writer.addChunk(kGeometryChunk);
        writer.addBytes(indices, indexChunk);
        writer.set(buffer, SMeshBuffer::primitiveType, kTriangles);
        writer.set(buffer, SMeshBuffer::indexType, k16BitIndices);
        writer.set(buffer, SMeshBuffer::indexCount, static_cast<int32_t>(source.buffers[b].size()));
        // The buffers index one shared vertex array, so each one's range ends at the mesh's full
        // vertex count, even if it uses only a few of them.
        writer.set(buffer, SMeshBuffer::vertexEnd, static_cast<int32_t>(source.positions.size() / 3));
        // Counts the indices alone at 2 bytes each, without the padding: a single triangle gives 6
        // here and 8 bytes in the chunk.
        writer.set(buffer, SMeshBuffer::indexDataSize, static_cast<uint32_t>(source.buffers[b].size() * 2));
        writer.set(buffer, SMeshBuffer::indexData, W::chunkData(indexChunk));
    }
    writer.set(mesh, SMesh::buffers, buffers);
    const std::array<float, 6> box = boxOf(source);
    writer.set(mesh, SMesh::boundingBox, {box[0], box[1], box[2], box[3], box[4], box[5]});
    return mesh;
}

} // namespace

// Builds by hand what addMeshData builds through the writer. The block starts with the relocation
// words, followed by the data: mesh record, stream records, buffer records, vertices, then the
// padded index lists. The field positions below are plain numbers, so a change to the record
// layouts has to be carried over here. The caller needs relocationCount to tell where the words
// end and the data begins.
std::string BuildStreamedMeshBlock(const SMeshSource& source, uint32_t& relocationCount) {
    const SLayout layout = layoutOf(source);
    const std::vector<SStreamRecord> records = streamsOf(source);
    const std::string vertices = vertexBytes(source);
    const auto bufferCount = static_cast<uint32_t>(source.buffers.size());
    // These positions count from the start of the data, not of the block, whose relocation words
    // are put in front at the very end.
    const uint32_t streamsAt = SMesh::kSize;
    const uint32_t buffersAt = streamsAt + SVertexStream::kSize * static_cast<uint32_t>(records.size());
    const uint32_t verticesAt = buffersAt + SMeshBuffer::kSize * bufferCount;
    // The zero fill covers the records, so fields that no line below sets read as zero. The
    // vertices are appended straight after it and so begin exactly at verticesAt.
    std::string data(verticesAt, '\0');
    data += vertices;
    std::vector<uint32_t> indicesAt;
    for (const std::vector<uint16_t>& indices : source.buffers) {
        // Has to be noted before the list is appended. The vertex stride and the padded lists are
        // multiples of four, so the lists keep the alignment the records end with.
        indicesAt.push_back(static_cast<uint32_t>(data.size()));
        data += indexBytes(indices);
    }
    std::vector<uint32_t> fields;
    // Stores a pointer as the distance from its own field to the target: a field at 12 aimed at
    // 100 holds 88. It also notes the field for the relocation words, so a pointer written with
    // put alone would be missing from them.
    const auto pointer = [&](uint32_t field, uint32_t target) {
        put<int32_t>(data, field, static_cast<int32_t>(target) - static_cast<int32_t>(field));
        fields.push_back(field);
    };
    // The mesh record's fields, the same ones addMeshData sets by name: vertex count, mask,
    // streams, vertex size and data, buffers, and from 64 on the six floats of the box.
    put<int32_t>(data, 0, static_cast<int32_t>(source.positions.size() / 3));
    put<uint32_t>(data, 4, layout.mask);
    put<int32_t>(data, 8, static_cast<int32_t>(records.size()));
    pointer(12, streamsAt);
    put<uint32_t>(data, 16, static_cast<uint32_t>(vertices.size()));
    pointer(20, verticesAt);
    put<int32_t>(data, 56, static_cast<int32_t>(bufferCount));
    pointer(60, buffersAt);
    const std::array<float, 6> box = boxOf(source);
    for (uint32_t i = 0; i < 6; ++i) {
        put<float>(data, 64 + 4 * i, box[i]);
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        // A stream record is three 32-bit words followed by two 16-bit ones, offset and stride,
        // which share the fourth word.
        const auto at = static_cast<uint32_t>(streamsAt + SVertexStream::kSize * i);
        put<int32_t>(data, at, records[i].attribute);
        put<int32_t>(data, at + 4, kFloat);
        put<int32_t>(data, at + 8, records[i].components);
        put<uint16_t>(data, at + 12, records[i].offset);
        put<uint16_t>(data, at + 14, static_cast<uint16_t>(layout.stride));
    }
    for (uint32_t b = 0; b < bufferCount; ++b) {
        const uint32_t at = buffersAt + SMeshBuffer::kSize * b;
        put<int32_t>(data, at, kTriangles);
        put<int32_t>(data, at + 4, k16BitIndices);
        put<int32_t>(data, at + 8, static_cast<int32_t>(source.buffers[b].size()));
        put<int32_t>(data, at + 36, static_cast<int32_t>(source.positions.size() / 3));
        put<uint32_t>(data, at + 40, static_cast<uint32_t>(source.buffers[b].size() * 2));
        // One more pointer for each buffer, so with the three in the mesh record a block has 3 +
        // bufferCount relocations.
        pointer(at + 44, indicesAt[b]);
    }
    // Relocation word i lies at 4i and names its field by the distance to it.
    relocationCount = static_cast<uint32_t>(fields.size());
    std::string block;
    for (uint32_t i = 0; i < relocationCount; ++i) {
        // The data begins after all the words, so field i lies at 4 * relocationCount + fields[i]
        // in the block. With one buffer there are four words: the first holds 16 + 12 - 0 = 28 for
        // the field at 12, the second 16 + 20 - 4 = 32 for the one at 20.
        append<uint32_t>(block, 4 * relocationCount + fields[i] - 4 * i);
    }
    return block + data;
}

// kLitVertexSource uses AMBIENT and RIM without defining them, so it compiles only with these
// lines in front. The last line ends with a newline too, which lets WriteMeshDatabase append
// another define.
const char* LitEffectDefines() {
    return "#define AMBIENT vec3(0.25)\n#define RIM vec3(0.6)\n";
}

std::vector<std::pair<std::string, std::string>> LitEffectSources() {
    return {{kLitVertexSourceName, kLitVertexSource}, {kLitFragmentSourceName, kLitFragmentSource}};
}

// Returns the sources of all three effects, whether or not a given database uses them.
std::vector<std::pair<std::string, std::string>> LevelEffectSources() {
    return {{kLightmappedVertexSourceName, kLightmappedVertexSource},
            {kLightmappedFragmentSourceName, kLightmappedFragmentSource},
            {kUnlitVertexSourceName, kUnlitVertexSource},
            {kUnlitFragmentSourceName, kUnlitFragmentSource},
            {kParticleVertexSourceName, kParticleVertexSource},
            {kParticleFragmentSourceName, kParticleFragmentSource}};
}

// Doubles the baked light: a lightmap texel of 0.5 leaves the surface's colour as it is, a
// brighter one lifts it until the shader clamps at 1.
const char* LightmappedEffectDefines() {
    return "#define LIGHTMAP_SCALE 2.0\n";
}

namespace {

// The bytes carry no count, so the number of values has to fit the type of the parameter they are
// for: four for EEPT_FLOAT4, three for EEPT_FLOAT3.
std::string Floats(std::initializer_list<float> values) {
    std::string bytes;
    for (const float value : values) {
        append(bytes, value);
    }
    return bytes;
}

// A sampler's value: the image's index, the wrap along s and t, two words unused.
std::string SamplerWords(int32_t image, uint32_t wrap) {
    std::string bytes;
    // The cast keeps the bits of an index of -1, which ImageIndex gives for a file it does not
    // find. The value is five words, 20 bytes.
    for (const uint32_t word : {static_cast<uint32_t>(image), wrap, wrap, 0u, 0u}) {
        append(bytes, word);
    }
    return bytes;
}

// False for a database without materials.
bool UsesShading(const SMeshDatabaseSource& source, EMaterialShading shading) {
    return std::any_of(source.materials.begin(), source.materials.end(),
                       [shading](const SMaterialSource& material) { return material.shading == shading; });
}

// The images of the database: the source's texture first, then every material's texture and lightmap once each.
std::vector<std::string> ImagesOf(const SMeshDatabaseSource& source) {
    // A file's position in this list is the image index the samplers store, so the order matters.
    // Empty names and repeats are skipped: the texture "a" and materials with "b", "a" and "b"
    // give {"a", "b"}.
    std::vector<std::string> images;
    const auto add = [&images](const std::string& file) {
        if (!file.empty() && std::find(images.begin(), images.end(), file) == images.end()) {
            images.push_back(file);
        }
    };
    // Going first gives the source's texture index 0, the image the lit effect's own sampler
    // names.
    add(source.texture);
    for (const SMaterialSource& material : source.materials) {
        // Without a source texture the lit effect is a bare record that has no sampler, so a lit
        // material's texture is left out. WriteMeshDatabase repeats this condition as ownTexture;
        // the two have to change together.
        if (material.shading != EMaterialShading::Lit || !source.texture.empty()) {
            add(material.texture);
        }
        add(material.lightmap);
    }
    return images;
}

// Gives -1 when the file is not in the list.
int32_t ImageIndex(const std::vector<std::string>& images, const std::string& file) {
    const auto at = std::find(images.begin(), images.end(), file);
    return at == images.end() ? -1 : static_cast<int32_t>(at - images.begin());
}

// Renderers are shared by effect name: the lit effect with the mask colour has a name of its own.
const char* LitEffectName(const SMeshDatabaseSource& source) {
    // The mask needs the programmable lit effect, which exists only with a source texture. Without
    // one the name stays "lit", the name the bare record gets.
    return source.colorMask && !source.texture.empty() ? "lit_colormask" : "lit";
}

// The unlit effect that ignores depth has a name of its own: effects are shared by name across databases.

const char* EffectName(EMaterialShading shading, bool overEverything) {
    // overEverything changes the name of the unlit effect alone. Lit ends up in the default, but
    // its name depends on the colour mask, so callers take it from LitEffectName.
    switch (shading) {
    case EMaterialShading::Lightmapped:
        return "lightmapped";
    case EMaterialShading::Unlit:
        return overEverything ? "unlit_over_everything" : "unlit";
    case EMaterialShading::Particle:
        return "particle";
    default:
        return "lit";
    }
}

// The effects' table holds "lit", then "lightmapped", "unlit" and "particle" when materials use them.
int32_t EffectIndex(const SMeshDatabaseSource& source, EMaterialShading shading) {
    // Counts the effects in use that come before the wanted one, after "lit" at 0. If materials
    // use unlit and particle but not lightmapped, unlit gets 1 and particle 2; with all three they
    // get 1, 2 and 3. The order has to be the one in which WriteMeshDatabase fills the table.
    int32_t index = 0;
    for (const EMaterialShading before : {EMaterialShading::Lightmapped, EMaterialShading::Unlit}) {
        if (shading == before) {
            return index + 1;
        }
        index += UsesShading(source, before) ? 1 : 0;
    }
    return shading == EMaterialShading::Particle ? index + 1 : 0;
}

} // namespace

// The indices in the source, such as a node's mesh, skin or materials, are used as they are, so
// they have to lie within their lists; for the optional ones a negative value means none.
std::string WriteMeshDatabase(const SMeshDatabaseSource& source) {
    W writer;
    const auto root = writer.root();

    const std::vector<std::string> imageFiles = ImagesOf(source);
    const bool lightmapped = UsesShading(source, EMaterialShading::Lightmapped);
    const bool unlit = UsesShading(source, EMaterialShading::Unlit);
    const bool particle = UsesShading(source, EMaterialShading::Particle);
    // Slot 0 belongs to the lit effect even when no material uses it, which keeps the later
    // indices simple.
    const auto effects = writer.addTable<SEffect>(1 + (lightmapped ? 1 : 0) + (unlit ? 1 : 0) + (particle ? 1 : 0));
    if (!imageFiles.empty()) {
        const auto images = writer.addTable<SImage>(static_cast<int32_t>(imageFiles.size()));
        for (std::size_t i = 0; i < imageFiles.size(); ++i) {
            // The ids run "texture", "texture1", "texture2"; the first one has no number.
            writer.set(images[static_cast<int32_t>(i)], SImage::id,
                       i == 0 ? std::string("texture") : "texture" + std::to_string(i));
            writer.set(images[static_cast<int32_t>(i)], SImage::fileName, imageFiles[i]);
        }
        writer.set(root, SResRoot::images, images);
    }
    using vantor::video::ESPS_CONSTANT;
    using vantor::video::detail::renderpass::SRenderState;
    const SRenderState state;
    // Without a texture the lit effect is an id and a name alone, with no pass and no sources.
    if (source.texture.empty()) {
        writer.set(effects[0], SEffect::id, "lit");
        writer.set(effects[0], SEffect::name, "lit");
    } else {
        // Without a light the node gets the ambient term alone ("L0_Color" black).
        std::vector<SEffectParameterSource> parameters = {
            {"diffuseColor", EEPT_FLOAT4, vantor::video::ESPS_DIFFUSE_COLOR, Floats({1, 1, 1, 1})},
            {"DiffuseTexture", EEPT_SAMPLER2D, vantor::video::ESPS_TEXTURE, SamplerWords(0, 255)},
            {"L0_Pos", EEPT_FLOAT3, ESPS_CONSTANT, Floats({0, 0, 0})},
            {"L0_Color", EEPT_FLOAT4, ESPS_CONSTANT, Floats({0, 0, 0, 0})},
            {"L0_Att", EEPT_FLOAT3, ESPS_CONSTANT, Floats({1, 0, 0})},
            {"RimFactor", EEPT_FLOAT3, ESPS_CONSTANT, Floats({0, 0, 0})}};
        // This parameter and the COLOR_MASK define below belong together: the shader declares the
        // uniform only under that define.
        if (source.colorMask) {
            // Clear (alpha 0) until the game gives the figure its colour.
            parameters.push_back({"ColorMaskColor", EEPT_FLOAT4, ESPS_CONSTANT, Floats({0, 0, 0, 0})});
        }
        // Its own define keeps its program apart from the other lit files' (programs are shared by source).
        AddProgrammableEffect(writer, effects[0], LitEffectName(source), kLitVertexSourceName, kLitFragmentSourceName,
                              std::string(LitEffectDefines()) + (source.colorMask ? "#define COLOR_MASK\n" : ""),
                              parameters, state);
    }
    // Moves on only when an effect is written, so unused ones leave no gap. The three blocks below
    // have to stay in the order EffectIndex counts in.
    int32_t nextEffect = 1;
    if (lightmapped) {
        // The samplers name image 0 as the effect's own value, and each material brings samplers
        // of the same names with its images. The surface texture repeats so that it can tile,
        // while the lightmap is clamped so that its filtering does not pull in light from the
        // opposite edge.
        AddProgrammableEffect(
            writer, effects[nextEffect++], "lightmapped", kLightmappedVertexSourceName, kLightmappedFragmentSourceName,
            LightmappedEffectDefines(),
            {{"diffuseColor", EEPT_FLOAT4, vantor::video::ESPS_DIFFUSE_COLOR, Floats({1, 1, 1, 1})},
             {"DiffuseTexture", EEPT_SAMPLER2D, vantor::video::ESPS_TEXTURE, SamplerWords(0, kWrapRepeat)},
             {"LightmapTexture", EEPT_SAMPLER2D, vantor::video::ESPS_TEXTURE, SamplerWords(0, kWrapClampToEdge)}},
            state);
    }
    if (unlit) {
        SRenderState unlitState;
        if (source.unlitOverEverything) {
            // With the test off the surface draws over whatever is there, and with the write off
            // it leaves no depth that would hide what is drawn later.
            unlitState.set(SRenderState::kDepthTestEnable, 0);
            unlitState.set(SRenderState::kDepthWriteEnable, 0);
        }
        AddProgrammableEffect(
            writer, effects[nextEffect++], EffectName(EMaterialShading::Unlit, source.unlitOverEverything),
            kUnlitVertexSourceName, kUnlitFragmentSourceName, "",
            {{"DiffuseTexture", EEPT_SAMPLER2D, vantor::video::ESPS_TEXTURE, SamplerWords(0, kWrapClampToEdge)}},
            unlitState);
    }
    if (particle) {
        SRenderState particleState;
        // Without culling a quad shows from both sides, so its winding does not matter.
        particleState.set(SRenderState::kCullEnable, 0);
        AddProgrammableEffect(writer, effects[nextEffect++], EffectName(EMaterialShading::Particle, false),
                              kParticleVertexSourceName, kParticleFragmentSourceName, "",
                              {{"diffuseColor", EEPT_FLOAT4, vantor::video::ESPS_DIFFUSE_COLOR, Floats({1, 1, 1, 1})}},
                              particleState);
    }
    writer.set(root, SResRoot::effects, effects);
    const auto materials = writer.addTable<SMaterial>(static_cast<int32_t>(source.materials.size()));
    for (std::size_t i = 0; i < source.materials.size(); ++i) {
        const SMaterialSource& material = source.materials[i];
        const auto record = materials[static_cast<int32_t>(i)];
        writer.set(record, SMaterial::id, material.id);
        writer.set(record, SMaterial::effectReference,
                   std::string("#") + (material.shading == EMaterialShading::Lit ? LitEffectName(source)
                                                                                 : EffectName(material.shading,
                                                                                              source.unlitOverEverything)));
        // A lit material's effect is in slot 0, so no index is set for it. For the others the
        // index has to point at the same effect as the name above.
        if (material.shading != EMaterialShading::Lit) {
            writer.set(record, SMaterial::effectIndex, EffectIndex(source, material.shading));
        }
        const std::vector<std::string>& lights = material.lights;
        // diffuseColor, the lights, the texture, the lightmap: the ones the material has, in that order.
        struct SSampler {
            const char* name;
            int32_t image;
            uint32_t wrap;
        };
        std::vector<SSampler> samplers;
        // The same condition as in ImagesOf, so a texture that was left out there is not looked up
        // here.
        const bool ownTexture = material.shading != EMaterialShading::Lit || !source.texture.empty();
        if (ownTexture && !material.texture.empty()) {
            samplers.push_back({"DiffuseTexture", ImageIndex(imageFiles, material.texture),
                                material.shading == EMaterialShading::Unlit ? kWrapClampToEdge : kWrapRepeat});
        }
        if (!material.lightmap.empty()) {
            samplers.push_back({"LightmapTexture", ImageIndex(imageFiles, material.lightmap), kWrapClampToEdge});
        }
        // All lights share one parameter, so this is 0 or 1 however many there are. The samplers
        // therefore start at slot 1 or 2.
        const int32_t lightParameters = lights.empty() ? 0 : 1;
        const auto parameters =
            writer.addTable<SMaterialParameter>(1 + lightParameters + static_cast<int32_t>(samplers.size()));
        writer.set(parameters[0], SMaterialParameter::name, "diffuseColor");
        writer.set(parameters[0], SMaterialParameter::valueType, 7);
        std::string color;
        // The colour goes in as raw floats in the order the source lists them.
        for (const float value : material.diffuseColor) {
            append(color, value);
        }
        writer.set(parameters[0], SMaterialParameter::values, writer.addBytes(color));
        if (!lights.empty()) {
            // The names lie in a table of their own. The parameter's values point at its first
            // entry and its dimensions at a 32-bit count, so two lights store 2 and the place of
            // references[0].
            const auto references = writer.addTable<SStringEntry>(static_cast<int32_t>(lights.size()));
            for (std::size_t k = 0; k < lights.size(); ++k) {
                // Stored as given, with no "#" put in front as for the references elsewhere in
                // this function.
                writer.set(references[static_cast<int32_t>(k)], SStringEntry::text, lights[k]);
            }
            std::string count;
            append(count, static_cast<int32_t>(lights.size()));
            writer.set(parameters[1], SMaterialParameter::name, "lights");
            writer.set(parameters[1], SMaterialParameter::valueType, EEPT_URL);
            writer.set(parameters[1], SMaterialParameter::dimensions, writer.addBytes(count));
            writer.set(parameters[1], SMaterialParameter::values, references[0].place);
        }
        for (std::size_t k = 0; k < samplers.size(); ++k) {
            // With lights the first sampler goes to slot 2, without them to slot 1.
            const auto parameter = parameters[static_cast<int32_t>(1 + lightParameters + k)];
            writer.set(parameter, SMaterialParameter::name, samplers[k].name);
            writer.set(parameter, SMaterialParameter::valueType, EEPT_SAMPLER2D);
            writer.set(parameter, SMaterialParameter::values,
                       writer.addBytes(SamplerWords(samplers[k].image, samplers[k].wrap)));
        }
        writer.set(record, SMaterial::parameters, parameters);
    }
    writer.set(root, SResRoot::materials, materials);

    // Geometries; streamed ones get their descriptors now and their file offsets once the layout is known.
    const auto geometries = writer.addTable<SGeometry>(static_cast<int32_t>(source.meshes.size()));
    // Runs parallel to blockStarts, one entry for each streamed mesh. The starts count from the
    // first block, because its place in the file is not known yet.
    std::vector<W::TRecord<SMeshStream>> descriptors;
    std::vector<uint32_t> blockStarts;
    std::string trailing;
    for (std::size_t i = 0; i < source.meshes.size(); ++i) {
        const auto geometry = geometries[static_cast<int32_t>(i)];
        writer.set(geometry, SGeometry::name, source.meshes[i].name);
        // The switch holds for the whole database: either every geometry gets a mesh in the main
        // data or every one gets a stream descriptor.
        if (!source.streamed) {
            writer.set(geometry, SGeometry::mesh, addMeshData(writer, source.meshes[i]));
            continue;
        }
        uint32_t relocations = 0;
        const std::string block = BuildStreamedMeshBlock(source.meshes[i], relocations);
        const auto descriptor = writer.add<SMeshStream>();
        writer.set(descriptor, SMeshStream::relocationCount, relocations);
        // The size leaves out the relocation words at the block's front. A mesh with one buffer
        // has four of them, so 16 bytes come off.
        writer.set(descriptor, SMeshStream::blockSize, static_cast<uint32_t>(block.size() - 4 * relocations));
        writer.set(geometry, SGeometry::meshStream, descriptor);
        descriptors.push_back(descriptor);
        // Taken before the block is appended, so it is the block's start and not its end.
        blockStarts.push_back(static_cast<uint32_t>(trailing.size()));
        trailing += block;
    }
    writer.set(root, SResRoot::geometries, geometries);
    writer.set(root, SResRoot::geometryStreamed, source.streamed ? 1 : 0);

    const auto lights = writer.addTable<SLight>(static_cast<int32_t>(source.lights.size()));
    for (std::size_t i = 0; i < source.lights.size(); ++i) {
        const SLightSource& light = source.lights[i];
        const auto record = lights[static_cast<int32_t>(i)];
        writer.set(record, SLight::name, light.name);
        writer.set(record, SLight::kind, light.kind);
        writer.set(record, SLight::color, light.color);
        writer.set(record, SLight::intensity, light.intensity);
        // These fields hold 32-bit words, so the float's bits are stored unchanged: 1.0 becomes
        // 0x3F800000, where a plain conversion would store 1.
        writer.set(record, SLight::word24, std::bit_cast<uint32_t>(light.falloffStart));
        writer.set(record, SLight::word28, std::bit_cast<uint32_t>(light.falloffEnd));
        std::string parameters;
        for (const float value : light.attenuation) {
            append(parameters, value);
        }
        writer.set(record, SLight::parameters, writer.addBytes(parameters));
    }
    writer.set(root, SResRoot::lights, lights);
    const auto cameras = writer.addTable<SCamera>(static_cast<int32_t>(source.cameras.size()));
    for (std::size_t i = 0; i < source.cameras.size(); ++i) {
        const auto record = cameras[static_cast<int32_t>(i)];
        writer.set(record, SCamera::name, source.cameras[i].name);
        writer.set(record, SCamera::yFov, source.cameras[i].yFov);
        writer.set(record, SCamera::aspectRatio, source.cameras[i].aspect);
        writer.set(record, SCamera::zNear, source.cameras[i].zNear);
        writer.set(record, SCamera::zFar, source.cameras[i].zFar);
        const SCameraSource& camera = source.cameras[i];
        writer.set(record, SCamera::up, {camera.up[0], camera.up[1], camera.up[2]});
        writer.set(record, SCamera::look, {camera.look[0], camera.look[1], camera.look[2]});
    }
    writer.set(root, SResRoot::cameras, cameras);
    writer.set(root, SResRoot::upAxis, source.upAxis);

    if (!source.lodControllers.empty() || !source.skins.empty()) {
        // One table holds both sorts, LOD controllers first. With two of those and three skins,
        // the skins take slots 2 to 4.
        const auto controllers =
            writer.addTable<SController>(static_cast<int32_t>(source.lodControllers.size() + source.skins.size()));
        for (std::size_t c = 0; c < source.lodControllers.size(); ++c) {
            const SLODControllerSource& lod = source.lodControllers[c];
            // Writes the values one to a row and returns the first row's place. The table has at
            // least one row, because table[0] is needed even for an empty list.
            const auto floatsOf = [&](const std::vector<float>& values) {
                const auto table =
                    writer.addTable<SFloatValue>(static_cast<int32_t>(std::max<size_t>(values.size(), 1)));
                for (std::size_t v = 0; v < values.size(); ++v) {
                    writer.set(table[static_cast<int32_t>(v)], SFloatValue::value, values[v]);
                }
                return table[0].place;
            };
            const auto block = writer.add<SLODValues>();
            writer.set(block, SLODValues::thresholds, floatsOf(lod.thresholds));
            writer.set(block, SLODValues::margins, floatsOf(lod.margins));
            const auto data = writer.add<SLODData>();
            writer.set(data, SLODData::selectorKind, lod.selectorKind);
            // Thresholds separate the levels, so there is one level more: {10, 30} makes three,
            // and an empty list makes one.
            writer.set(data, SLODData::levelCount, static_cast<int32_t>(lod.thresholds.size() + 1));
            writer.set(data, SLODData::values, block.place);
            const auto record = controllers[static_cast<int32_t>(c)];
            writer.set(record, SController::kind, 3);
            writer.set(record, SController::name, lod.name);
            writer.set(record, SController::data, data.place);
        }
        for (std::size_t k = 0; k < source.skins.size(); ++k) {
            // Skips the slots that the LOD controllers filled above.
            const auto record = controllers[static_cast<int32_t>(source.lodControllers.size() + k)];
            writer.set(record, SController::kind, kSkinController);
            writer.set(record, SController::name, source.skins[k].controllerName);
            writer.set(record, SController::data, AddSkinRecord(writer, source.skins[k]));
        }
        writer.set(root, SResRoot::controllers, controllers);
    }

    if (!source.rectangles.empty()) {
        const auto rectangles = writer.addTable<SRectangle>(static_cast<int32_t>(source.rectangles.size()));
        for (std::size_t r = 0; r < source.rectangles.size(); ++r) {
            const SRectangleSource& rectangle = source.rectangles[r];
            const auto record = rectangles[static_cast<int32_t>(r)];
            writer.set(record, SRectangle::name, rectangle.name);
            writer.set(record, SRectangle::width, rectangle.width);
            writer.set(record, SRectangle::height, rectangle.height);
            writer.set(record, SRectangle::rotationSpeed, rectangle.rotationSpeed);
            writer.set(record, SRectangle::rotationOffset, rectangle.rotationOffset);
            // A negative material means the rectangle has none, and then no binding table is set.
            // Otherwise the binding names the material both by "#" id and by index, and both have
            // to mean the same one.
            if (rectangle.material >= 0) {
                const auto bindings = writer.addTable<SMaterialBinding>(1);
                writer.set(bindings[0], SMaterialBinding::material,
                           "#" + source.materials[static_cast<std::size_t>(rectangle.material)].id);
                writer.set(bindings[0], SMaterialBinding::materialIndex, rectangle.material);
                writer.set(record, SRectangle::materialBindings, bindings);
            }
        }
        writer.set(root, SResRoot::rectangles, rectangles);
    }

    // The instance of a geometry or controller (by its name) bound to the node's materials.
    const auto instanceOf = [&](const SNodeSource& node, const std::string& reference) {
        const auto data = writer.add<SGeometryInstance>();
        writer.set(data, SGeometryInstance::reference, "#" + reference);
        // One binding for each material of the node, in the node's order. LOD, skin and mesh nodes
        // all come through here, so they bind materials alike.
        const auto bindings = writer.addTable<SMaterialBinding>(static_cast<int32_t>(node.materials.size()));
        for (std::size_t b = 0; b < node.materials.size(); ++b) {
            const auto binding = bindings[static_cast<int32_t>(b)];
            const int32_t material = node.materials[b];
            writer.set(binding, SMaterialBinding::material,
                       "#" + source.materials[static_cast<std::size_t>(material)].id);
            writer.set(binding, SMaterialBinding::materialIndex, material);
            // The pairs belong to the node, yet every binding gets its own copy of them: one
            // technique of one pass, with each pair packed into two bytes. The technique's name
            // "default" is the one AddProgrammableEffect gives an effect with a single set of
            // defines.
            if (!node.programmableBindings.empty()) {
                std::string pairs;
                for (const std::array<uint8_t, 2>& pair : node.programmableBindings) {
                    pairs.append({static_cast<char>(pair[0]), static_cast<char>(pair[1])});
                }
                const auto passes = writer.addTable<SAttributePass>(1);
                writer.set(passes[0], SAttributePass::bindingCount,
                           static_cast<int32_t>(node.programmableBindings.size()));
                // The pass's count is in pairs while the data is in bytes: three pairs are six
                // bytes.
                writer.set(passes[0], SAttributePass::bindings, writer.addBytes(pairs));
                const auto table = writer.addTable<SAttributeTable>(1);
                writer.set(table[0], SAttributeTable::technique, "default");
                writer.set(table[0], SAttributeTable::passes, passes);
                writer.set(binding, SMaterialBinding::attributesProgrammable, table);
            }
        }
        writer.set(data, SGeometryInstance::materialBindings, bindings);
        return data;
    };
    // Nodes hold a mesh by index, but the file refers to a geometry by name, so mesh names should
    // differ from one another.
    const auto geometryInstance = [&](const SNodeSource& node, int32_t mesh) {
        return instanceOf(node, source.meshes[static_cast<std::size_t>(mesh)].name);
    };

    // Each level of the tree is one table of the nodes under the same parent, in the source's order.
    const auto writeNode = [&](const SNodeSource& node, CBdaeWriter::TRecord<SNode> record) {
        writer.set(record, SNode::id, node.id);
        writer.set(record, SNode::name, node.id);
        writer.set(record, SNode::position, {node.position[0], node.position[1], node.position[2]});
        writer.set(record, SNode::rotation, {node.rotation[0], node.rotation[1], node.rotation[2], node.rotation[3]});
        // Scale and visibility are the same for every node; the source's position and rotation are
        // the only parts of the transform that vary.
        writer.set(record, SNode::scale, {1, 1, 1});
        writer.set(record, SNode::visible, 1);
        const bool mainInstance = !node.lodController.empty() || node.rectangle >= 0 || node.skin >= 0 ||
                                  node.mesh >= 0 || node.light >= 0 || node.camera >= 0;
        // The particle systems and forces the node holds besides its main instance.
        std::vector<std::pair<int32_t, CBdaeWriter::SPlace>> extras;
        // The extra records are built and collected first, because the instance table needs its
        // final size when it is made.
        for (const SGNPSInstanceSource& system : node.particleSystems) {
            extras.emplace_back(kGNPSParticleSystemInstance, AddGNPSInstance(writer, system).place);
        }
        // The record is built the same way as for the systems above; only the instance's kind
        // tells the two apart.
        for (const SGNPSInstanceSource& system : node.pParticleSystems) {
            extras.emplace_back(kPParticleSystemInstance, AddGNPSInstance(writer, system).place);
        }
        for (const std::string& force : node.forces) {
            const auto data = writer.add<SObjectInstance>();
            writer.set(data, SObjectInstance::reference, "#" + force);
            extras.emplace_back(kForceFieldInstance, data.place);
        }
        // A node without instances keeps one empty entry, as it always had.
        const int32_t first = mainInstance || extras.empty() ? 1 : 0;
        // A mesh node with two forces gets three entries, its extras from slot 1. A node with two
        // forces alone gets two, from slot 0.
        const auto instances = writer.addTable<SInstance>(first + static_cast<int32_t>(extras.size()));
        for (std::size_t e = 0; e < extras.size(); ++e) {
            const auto entry = instances[first + static_cast<int32_t>(e)];
            writer.set(entry, SInstance::kind, extras[e].first);
            writer.set(entry, SInstance::data, extras[e].second);
        }
        // Has to leave here: without a main instance slot 0 is either the first extra or the empty
        // entry, and the code below would write to it.
        if (!mainInstance) {
            writer.set(record, SNode::instances, instances);
            return;
        }
        // A node has one main instance, so if it names several things the first match in this
        // chain wins: LOD, rectangle, skin, mesh, light, camera.
        if (!node.lodController.empty()) {
            const auto data = writer.add<SLODMeshes>();
            writer.set(data, SLODMeshes::controller, "#" + node.lodController);
            const auto meshes = writer.addTable<SLODMeshEntry>(static_cast<int32_t>(node.lodMeshes.size()));
            for (std::size_t m = 0; m < node.lodMeshes.size(); ++m) {
                const auto entry = meshes[static_cast<int32_t>(m)];
                // Each pair is a level and the index of the mesh shown at it. The mesh gets a full
                // geometry instance, with the node's materials bound again for each entry.
                writer.set(entry, SLODMeshEntry::level, node.lodMeshes[m][0]);
                writer.set(entry, SLODMeshEntry::kind, kGeometryInstance);
                writer.set(entry, SLODMeshEntry::instance, geometryInstance(node, node.lodMeshes[m][1]).place);
            }
            writer.set(data, SLODMeshes::meshes, meshes);
            writer.set(instances[0], SInstance::kind, kLODMeshesInstance);
            writer.set(instances[0], SInstance::data, data);
        } else if (node.rectangle >= 0) {
            const auto data = writer.add<SObjectInstance>();
            writer.set(data, SObjectInstance::reference,
                       "#" + source.rectangles[static_cast<std::size_t>(node.rectangle)].name);
            writer.set(instances[0], SInstance::kind, kRectangleInstance);
            writer.set(instances[0], SInstance::data, data);
        } else if (node.skin >= 0) {
            // A skinned node refers to its controller's name, not to the mesh, but binds materials
            // as a mesh node does.
            const auto data = instanceOf(node, source.skins[static_cast<std::size_t>(node.skin)].controllerName);
            writer.set(instances[0], SInstance::kind, kControllerInstance);
            writer.set(instances[0], SInstance::data, data);
        } else if (node.mesh >= 0) {
            const auto data = geometryInstance(node, node.mesh);
            writer.set(instances[0], SInstance::kind, kGeometryInstance);
            writer.set(instances[0], SInstance::data, data);
        } else if (node.light >= 0 || node.camera >= 0) {
            const auto data = writer.add<SObjectInstance>();
            writer.set(data, SObjectInstance::reference,
                       "#" + (node.light >= 0 ? source.lights[static_cast<std::size_t>(node.light)].name
                                              : source.cameras[static_cast<std::size_t>(node.camera)].name));
            writer.set(instances[0], SInstance::kind, node.light >= 0 ? kLightInstance : kCameraInstance);
            writer.set(instances[0], SInstance::data, data);
        }
        writer.set(record, SNode::instances, instances);
    };
    // A std::function, because the lambda has to call itself. Nodes are found by their parent's
    // index, with -1 for the roots, so a node is written only if its chain of parents ends at -1.
    // The level's table comes back to the caller, which hooks it to the parent's record or to the
    // scene.
    const std::function<CBdaeWriter::TTable<SNode>(int32_t)> writeLevel = [&](int32_t parent) {
        std::vector<int32_t> members;
        for (std::size_t i = 0; i < source.nodes.size(); ++i) {
            if (source.nodes[i].parent == parent) {
                members.push_back(static_cast<int32_t>(i));
            }
        }
        const auto table = writer.addTable<SNode>(static_cast<int32_t>(members.size()));
        for (std::size_t m = 0; m < members.size(); ++m) {
            writeNode(source.nodes[static_cast<std::size_t>(members[m])], table[static_cast<int32_t>(m)]);
        }
        // The children follow in a second pass, so the records of one level are all filled before
        // any deeper level is added.
        for (std::size_t m = 0; m < members.size(); ++m) {
            // A node without children gets no table, which is also where the recursion stops.
            const bool hasChildren = std::any_of(source.nodes.begin(), source.nodes.end(),
                                                 [&](const SNodeSource& node) { return node.parent == members[m]; });
            if (hasChildren) {
                writer.set(table[static_cast<int32_t>(m)], SNode::children, writeLevel(members[m]));
            }
        }
        return table;
    };
    AddVisualScene(writer, writeLevel(-1), "scene", "Scene");
    // This and the next three sections are added only if the source has something for them. The
    // test matters, since AddForceFields, for one, would hook even an empty table to the root.
    if (!source.pParticleSystems.empty()) {
        AddPSystems(writer, source.pParticleSystems);
    }
    if (!source.particleSystems.empty()) {
        AddGNPSSystems(writer, source.particleSystems);
    }
    if (!source.forces.empty()) {
        AddForceFields(writer, source.forces);
    }
    if (!source.animation.tracks.empty()) {
        AddAnimation(writer, source.animation);
    }

    if (!source.streamed) {
        return writer.write();
    }
    // The blocks follow everything loading reads; their offsets are known once the file's size is.
    writer.setTrailingSection(trailing);
    // The first write only measures. The blocks come last, so they start at the total size less
    // their own: with 5000 bytes in all and 1200 of blocks that is 3800, and a block starting at
    // 400 among them gets the offset 4200.
    const std::size_t trailingStart = writer.write().size() - trailing.size();
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
        writer.set(descriptors[i], SMeshStream::fileOffset, static_cast<uint32_t>(trailingStart + blockStarts[i]));
    }
    // The second write relies on the file's size staying the same now that the offsets, which have
    // a fixed width, are filled in.
    return writer.write();
}

// A flat square in the plane z = 0, centred on the origin, with normals along -z. There has to be
// at least one cell, because u and v divide by the number of cells, and at most 255: then there
// are 256 * 256 = 65536 vertices and the last index, 65535, just fits 16 bits.
SMeshSource MakeGridMesh(const std::string& name, uint32_t cells, float size) {
    SMeshSource mesh;
    mesh.name = name;
    const uint32_t side = cells + 1;
    for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) {
            // Runs from 0 to 1 with both ends included, so the texture covers the grid exactly
            // once. With a size of 10 the positions run from -5 to 5.
            const float u = static_cast<float>(x) / static_cast<float>(cells);
            const float v = static_cast<float>(y) / static_cast<float>(cells);
            mesh.positions.insert(mesh.positions.end(), {(u - 0.5f) * size, (v - 0.5f) * size, 0.0f});
            mesh.normals.insert(mesh.normals.end(), {0.0f, 0.0f, -1.0f});
            mesh.texCoords.insert(mesh.texCoords.end(), {u, v});
        }
    }
    std::vector<uint16_t> indices;
    for (uint32_t y = 0; y < cells; ++y) {
        for (uint32_t x = 0; x < cells; ++x) {
            // a and b are neighbours in row y, c and d the two above them in row y + 1. With two
            // cells a side (side = 3), the cell x = 1, y = 0 has the corners 1, 2, 4 and 5 and
            // gives the triangles 1, 2, 5 and 1, 5, 4. Both run clockwise when seen from -z, the
            // side the normals face.
            const auto a = static_cast<uint16_t>(y * side + x);
            const auto b = static_cast<uint16_t>(a + 1);
            const auto c = static_cast<uint16_t>(a + side);
            const auto d = static_cast<uint16_t>(c + 1);
            indices.insert(indices.end(), {a, b, d, a, d, c});
        }
    }
    mesh.buffers.push_back(std::move(indices));
    return mesh;
}

} // namespace tools
