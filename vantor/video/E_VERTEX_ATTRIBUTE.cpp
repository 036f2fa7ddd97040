/*
 * Translates between vertex attribute ids and text. The table of display names is indexed by id,
 * while a separate sorted table maps the accepted spellings back to ids. A lookup folds the name
 * to lower case in a scratch process buffer, then searches the sorted table, so each display name
 * reads back as its own id.
 */
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"

#include "vantor/memory/ProcessBuffer.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace vantor::video {

namespace {

const char* const kVertexAttributeNames[EVA_COUNT + 1] = {
    "Position",  "TexCoord0", "TexCoord1", "TexCoord2",   "TexCoord3",   "TexCoord4",  "TexCoord5",  "TexCoord6",
    "TexCoord7", "TexCoord8", "TexCoord9", "TexCoord10",  "TexCoord11",  "TexCoord12", "TexCoord13", "TexCoord14",
    "Normal",    "Color0",    "Color1",    "Tangent0",    "Tangent1",    "Tangent2",   "Tangent3",   "Binormal0",
    "Binormal1", "Binormal2", "Binormal3", "SkinWeights", "SkinIndices", "InstanceId", nullptr,
};

// One accepted spelling and its id. Keys must be lower case, since they are compared with folded
// text; several may share an id, as "pos", "position" and "vertex" do for 0.
struct SNamedAttribute {
    const char* key;
    uint8_t attribute;
};

// Sorted by byte value for the binary search.
const SNamedAttribute g_keys[] = {
    {"alternatecolor", 18}, {"binormal", 23},   {"binormal0", 23},   {"binormal1", 24},
    {"binormal2", 25},      {"binormal3", 26},  {"binormals", 23},   {"color", 17},
    {"color0", 17},         {"color1", 18},     {"coord", 1},        {"coord0", 1},
    {"coord1", 2},          {"coord10", 11},    {"coord11", 12},     {"coord12", 13},
    {"coord13", 14},        {"coord14", 15},    {"coord2", 3},       {"coord3", 4},
    {"coord4", 5},          {"coord5", 6},      {"coord6", 7},       {"coord7", 8},
    {"coord8", 9},          {"coord9", 10},     {"diffuse", 17},     {"instanceid", 29},
    {"normal", 16},         {"normals", 16},    {"pos", 0},          {"position", 0},
    {"secondarycolor", 18}, {"skinindex", 28},  {"skinindices", 28}, {"skinweight", 27},
    {"skinweights", 27},    {"tangent", 19},    {"tangent0", 19},    {"tangent1", 20},
    {"tangent2", 21},       {"tangent3", 22},   {"tangents", 19},    {"texcoord", 1},
    {"texcoord0", 1},       {"texcoord1", 2},   {"texcoord10", 11},  {"texcoord11", 12},
    {"texcoord12", 13},     {"texcoord13", 14}, {"texcoord14", 15},  {"texcoord2", 3},
    {"texcoord3", 4},       {"texcoord4", 5},   {"texcoord5", 6},    {"texcoord6", 7},
    {"texcoord7", 8},       {"texcoord8", 9},   {"texcoord9", 10},   {"vertex", 0},
    {"vertices", 0},
};

} // namespace

const char* const* getVertexAttributeNames() {
    return kVertexAttributeNames;
}

// Ignores ASCII case: "TexCoord3" folds to "texcoord3" and gives 4, as id 0 is the position. A
// null, empty or unlisted name gives EVA_NONE, and so does a failed scratch allocation.
uint8_t getVertexAttributeFromName(const char* name) {
    if (name == nullptr) {
        return EVA_NONE;
    }
    // The scratch copy is needed whatever its size: the fallback to the general heap stays on meanwhile.
    const bool fallback = core::getProcessBufferFallback();
    core::setProcessBufferFallback(true);
    const std::size_t length = std::strlen(name);
    char* key = static_cast<char*>(core::allocProcessBuffer(length + 1));
    uint8_t attribute = EVA_NONE;
    if (key != nullptr) {
        // The inclusive bound also copies the terminator, which strcmp needs. Bytes outside A to Z
        // stay as they are, whatever the locale.
        for (std::size_t i = 0; i <= length; ++i) {
            const char c = name[i];
            key[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        const auto found = std::lower_bound(
            std::begin(g_keys), std::end(g_keys), key,
            [](const SNamedAttribute& entry, const char* text) { return std::strcmp(entry.key, text) < 0; });
        // The search yields the first key not below the text, so equality is still to be tested:
        // "coord20" lands on "coord3" and is rejected.
        if (found != std::end(g_keys) && std::strcmp(found->key, key) == 0) {
            attribute = found->attribute;
        }
        core::releaseProcessBuffer(key);
    }
    // Reached after a failed allocation too, so the caller's fallback setting comes back on both
    // paths.
    core::setProcessBufferFallback(fallback);
    return attribute;
}

} // namespace vantor::video
