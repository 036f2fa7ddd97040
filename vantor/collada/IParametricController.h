#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/TResRef.h"
#include "vantor/core/stringc.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <vector>

namespace vantor::scene {
class ISceneNode;
}

namespace vantor::collada {

class CSceneNodeAnimatorBlender;
class ISceneNodeAnimator;

// A clip of a package's animation set: the library and the clip in it.
struct SClipReference {
    int32_t libraryIndex = 0;
    int32_t clipIndex = 0;
};

// One clip of a blend and its weight.
struct SWeightedClip {
    int32_t libraryIndex = 0;
    int32_t clipIndex = 0;
    float weight = 0;
};

// What a controller needs to measure the parameter a blend produces: the blender over the example clips' animators
// (the first count of them are used), the animated tree and the UID of its marker node.
struct SParametricSamplingContext {
    scene::ISceneNode* root = nullptr;
    const char* markerUID = nullptr;
    ISceneNodeAnimator* animators[4] = {};
    CSceneNodeAnimatorBlender* blender = nullptr;
    uint32_t count = 0;
};

// Maps a continuous parameter (an angle, a direction, a position) to a blend of example clips placed in parameter
// space when the data was authored.
class IParametricController : public IReferenceCounted {
public:
    enum E_TYPE : int32_t {
        EPT_CIRCULAR = 0,
        EPT_PLANAR = 1,
        EPT_SPHERICAL = 2,
        EPT_3D = 3,
    };
    // The most entries getClipWeights writes.
    static constexpr uint32_t kMaxWeightedClips = 4;

    // The controller of a packed record over the package's clip references; null for a type other than 0 to 3
    // and for a record whose indices do not hold together (logged).
    static Ptr<IParametricController> create(const TResRef<anim_pack::SController>& record,
                                             const std::vector<SClipReference>& clipReferences);

    const core::stringc& getName() const { return m_name; }
    int32_t getType() const { return m_type; }

    // Writes the clips to blend for the input and their weights (at most kMaxWeightedClips); answers how many, 0
    // when the input lies outside the controller's layout.
    virtual uint32_t getClipWeights(const core::vector3df& input, SWeightedClip* out) const = 0;

    // Sets the context's blender weights: weights[j] for the first min(count, n) children, 0 for the rest.
    static void setWeights(const SParametricSamplingContext& context, const float* weights, uint32_t n);
    // Plays the context's animators from their start, evaluates the tree once and answers the marker's world
    // position, or the direction from its parent to it (normalised unless zero; zero without a parent). False
    // when the context has no tree or the tree has no such marker (logged).
    static bool sampleMarker(const SParametricSamplingContext& context, bool direction, core::vector3df& out);

protected:
    explicit IParametricController(const TResRef<anim_pack::SController>& record);

    // Marks the controller as not to be made; the message says why.
    void fail(const char* why);
    bool hasFailed() const { return m_failed; }

    // The clip reference at index, or false when the index is outside the table.
    static bool lookUpClip(const std::vector<SClipReference>& clipReferences, int32_t index, SClipReference& out);

    core::stringc m_name;
    int32_t m_type = 0;

private:
    bool m_failed = false;
};

// A table of a packed record and whether it lies whole in the database (its stored count matches the view).
template <class R, uint32_t C, class E, uint32_t P>
bool readWholeTable(const TResRef<R>& record, TTableField<R, C, E, P> field, TResTableRef<E>& out) {
    out = record.get(field);
    const uint8_t* bytes = record.bytes();
    return bytes != nullptr && decodeLittleEndian<int32_t>(bytes + C) == out.size();
}

} // namespace vantor::collada
