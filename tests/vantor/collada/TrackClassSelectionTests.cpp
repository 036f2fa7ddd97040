// The track class chosen for each track record, read from a database the cache loaded.
#include "vantor/collada/getTrackClass.h"

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CResFile.h"
#include "vantor/collada/animation_track/ApplierMixins.h"
#include "vantor/collada/animation_track/CFloatEx.h"
#include "vantor/collada/animation_track/CTextureTransformEx.h"
#include "vantor/collada/animation_track/CVirtualEx.h"
#include "vantor/collada/animation_track/CVisibilityEx.h"
#include "vantor/collada/animation_track/CWeightEx.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"
#include "vantor/video/SColor.h"

#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/bdae/CBdaeWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace vantor::collada;
using namespace vantor::collada::animation_track;
using tools::CBdaeWriter;
using vantor::core::quaternion;
using vantor::core::vector3df;

// The expected class is named by its template arguments and compared by address, so a row matches
// only when value type, mixin and storage type are all those of the class chosen.
template <class T, class Mixin> const CAnimationTrackEx* Class() {
    return &CVirtualEx<CApplyValueEx<T, Mixin>>::getInstance();
}
// C is the component that a key drives, or -1 for the whole vector: mask 2 on a vector of 2
// expects Floats<2, 1>, mask 15 on the same vector Floats<2, -1>.
template <int N, int C> const CAnimationTrackEx* Floats() {
    using V = float[N];
    return Class<V, CMixin<float, N, SMaterialSetParam<SAnimationTypes<V, V>>, C>>();
}
// The parameter type is SColor whatever N is, unlike in Floats, where the parameter has the type
// of the key.
template <int N, int C> const CAnimationTrackEx* Bytes() {
    using V = unsigned char[N];
    return Class<V, CMixin<unsigned char, N, SMaterialSetParam<SAnimationTypes<V, vantor::video::SColor>>, C>>();
}
// A lone float uses float and not float[1], which makes this a different class from Floats<1, -1>.
const CAnimationTrackEx* OneFloat() {
    return Class<float, CMixin<float, 1, SMaterialSetParam<SAnimationTypes<float, float>>, -1>>();
}

// TracksFile compares with this to decide whether a record is written, so it must differ from each
// value a row uses. 0 would not do, being a real encoding.
constexpr int kNone = -1000; // no record

// The rows of Cases fill these fields by position, so changing their order changes what every row
// means.
struct SCase {
    int32_t kind;
    // In the node transform rows 0 goes with char keys, 1 with short and 2 with float; 3 leaves no
    // class.
    int32_t encoding = kNone;   // quantization record's encoding
    // In the material rows 6 leads to float classes and 1 to byte classes, while 5 gives none.
    int32_t elementKind = 6;    // first sampler
    int32_t components = 1;     // first sampler
    // One bit per component, lowest first, so 4 is component 2.
    int32_t mask = kNone;       // target info
    int32_t vectorSize = kNone; // target info
    const CAnimationTrackEx* expected = nullptr;
};

std::vector<SCase> Cases() {
    // A row's place in this list is its track index in the file. Among the material rows, mask 4
    // with size 3 picks component 2, but with size 2 it points past the vector and no class is
    // expected. One byte without target info also expects none, where one float has a class of its
    // own.
    return {
        {1, kNone, 6, 3, kNone, kNone, Class<vector3df, CSceneNodePositionMixin<float>>()},
        {1, 0, 6, 3, kNone, kNone, Class<vector3df, CSceneNodePositionMixin<char>>()},
        {1, 1, 6, 3, kNone, kNone, Class<vector3df, CSceneNodePositionMixin<short>>()},
        {1, 3, 6, 3, kNone, kNone, nullptr},
        {2, 1, 6, 1, kNone, kNone,
         Class<vector3df, CSceneNodePositionComponentMixin<CSceneNodePositionXEx<short>, 0, short>>()},
        {4, 2, 6, 1, kNone, kNone,
         Class<vector3df, CSceneNodePositionComponentMixin<CSceneNodePositionZEx<float>, 2, float>>()},
        {5, 0, 6, 4, kNone, kNone, Class<quaternion, CSceneNodeQuaternionMixin<char>>()},
        {5, 3, 6, 4, kNone, kNone, nullptr},
        {8, kNone, 6, 1, kNone, kNone, Class<quaternion, CSceneNodeQuaternionAngleMixin<float>>()},
        {10, 1, 6, 3, kNone, kNone, Class<vector3df, CSceneNodeScaleMixin<short>>()},
        {12, 0, 6, 1, kNone, kNone,
         Class<vector3df, CSceneNodeScaleComponentMixin<CSceneNodeScaleYEx<char>, 1, char>>()},
        // Camera and light kinds ignore the storage.
        {14, 3, 6, 1, kNone, kNone, Class<float, CCameraSceneNodeFovyMixin<float>>()},
        {17, 0, 6, 1, kNone, kNone, Class<float, CCameraSceneNodeZFarMixin<float>>()},
        {18, kNone, 6, 1, kNone, kNone, &CWeightEx::getInstance()},
        {19, kNone, 1, 3, kNone, kNone, Class<vector3df, CLightColorMixin<unsigned char>>()},
        {20, kNone, 6, 1, kNone, kNone, Class<float, CLightIntensityMixin<float>>()},
        {24, kNone, 6, 1, kNone, kNone, &CVisibilityEx::getInstance()},
        {22, kNone, 6, 1, kNone, kNone, nullptr},
        {0, kNone, 6, 1, kNone, kNone, nullptr},
        {120, kNone, 6, 1, kNone, kNone, nullptr},
        {105, kNone, 6, 1, kNone, kNone, nullptr},
        {40, kNone, 6, 1, kNone, kNone, &CFloatEx::getInstance()},
        {57, kNone, 6, 1, kNone, kNone, &CFloatEx::getInstance()},
        {43, kNone, 6, 3, kNone, kNone, Class<vector3df, CEmitter3dParamMixin<float>>()},
        {91, kNone, 6, 1, kNone, kNone,
         Class<vector3df, CEmitter3dParamComponentMixin<CEmitter3dParamXEx<float>, 0>>()},
        {70, kNone, 6, 1, kNone, kNone,
         Class<vector3df, CEmitter3dParamComponentMixin<CEmitter3dParamZEx<float>, 2>>()},
        {117, kNone, 6, 1, kNone, kNone, &CTextureTransformEx::getInstance()},
        // Material parameters.
        {114, kNone, 6, 4, kNone, kNone, Floats<4, -1>()},
        {114, kNone, 6, 2, 1, 2, Floats<2, -1>()},
        {114, kNone, 6, 1, kNone, kNone, OneFloat()},
        {114, kNone, 6, 1, 1, 1, OneFloat()},
        {114, kNone, 6, 1, 4, 1, nullptr},
        {114, kNone, 6, 1, 2, 2, Floats<2, 1>()},
        {114, kNone, 6, 1, 8, 2, nullptr},
        {114, kNone, 6, 1, 4, 2, nullptr},
        {114, kNone, 6, 1, 15, 2, Floats<2, -1>()},
        {114, kNone, 6, 1, 4, 3, Floats<3, 2>()},
        {114, kNone, 6, 1, 8, 3, nullptr},
        {114, kNone, 6, 1, 8, 4, Floats<4, 3>()},
        {114, kNone, 6, 1, 1, 5, nullptr},
        {114, kNone, 1, 4, kNone, kNone, Bytes<4, -1>()},
        {114, kNone, 1, 3, kNone, kNone, Bytes<3, -1>()},
        {114, kNone, 1, 1, 2, 4, Bytes<4, 1>()},
        {114, kNone, 1, 1, 15, 4, Bytes<4, -1>()},
        {114, kNone, 1, 1, 3, 4, nullptr},
        {114, kNone, 1, 1, 1, 1, nullptr},
        {114, kNone, 1, 1, kNone, kNone, nullptr},
        {114, kNone, 1, 2, kNone, kNone, nullptr},
        {114, kNone, 5, 4, kNone, kNone, nullptr},
    };
}

// Writes one track per row in the same order, so that track i can be checked against row i. No key
// times or values are stored: the class is chosen from the records alone.
std::string TracksFile(const std::vector<SCase>& cases) {
    CBdaeWriter writer;
    const auto tracks = writer.addTable<SAnimation>(static_cast<int32_t>(cases.size()));
    for (int32_t i = 0; i < static_cast<int32_t>(cases.size()); ++i) {
        const SCase& c = cases[static_cast<std::size_t>(i)];
        const auto channels = writer.addTable<SChannel>(1);
        writer.set(channels[0], SChannel::kind, c.kind);
        writer.set(tracks[i], SAnimation::channels, channels);
        const auto samplers = writer.addTable<SAnimationSampler>(1);
        writer.set(samplers[0], SAnimationSampler::elementKind, c.elementKind);
        writer.set(samplers[0], SAnimationSampler::componentCount, c.components);
        writer.set(tracks[i], SAnimation::samplers, samplers);
        // Leaving the record out is a case of its own: kind 1 then expects float keys.
        if (c.encoding != kNone) {
            const auto quantization = writer.add<SAnimationQuantization>();
            writer.set(quantization, SAnimationQuantization::encoding, c.encoding);
            writer.set(tracks[i], SAnimation::quantization, quantization);
        }
        // The mask alone is checked, so a row has to give both values or neither. With only
        // vectorSize set no record is written, and with only the mask set -1000 would be stored as
        // the size.
        if (c.mask != kNone) {
            const auto info = writer.add<SAnimationTargetInfo>();
            writer.set(info, SAnimationTargetInfo::componentMask, c.mask);
            writer.set(info, SAnimationTargetInfo::componentCount, c.vectorSize);
            writer.set(tracks[i], SAnimation::targetInfo, info);
        }
    }
    // The root gets its reference before write() turns the records into the returned bytes.
    writer.set(writer.root(), SResRoot::tracks, tracks);
    return writer.write();
}

class TrackClassSelectionTest : public tests::DatabaseTest {};

TEST_F(TrackClassSelectionTest, EachTrackGetsTheClassOfItsTypeEncodingAndParameter) {
    const std::vector<SCase> cases = Cases();
    // The file has to exist under this name before the database is made, as the constructor is
    // given nothing but the name.
    WriteData("tracks.bdae", TracksFile(cases));
    const CColladaDatabase database("tracks.bdae");
    // A failed load stops the test here; the rows that expect nullptr would prove nothing without
    // a file.
    ASSERT_NE(database.getFile(), nullptr);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const SCase& c = cases[i];
        // EXPECT and not ASSERT, so one wrong row does not hide those after it. The pointers would
        // print as bare addresses, hence the row's values in the message.
        EXPECT_EQ(getTrackClass(database.getAnimationTrack(static_cast<int32_t>(i))), c.expected)
            << "case " << i << ": kind " << c.kind << ", encoding " << c.encoding << ", element " << c.elementKind
            << " x " << c.components << ", mask " << c.mask << ", size " << c.vectorSize;
    }
    // The index one past the last track, and a reference to nothing, both have to give no class.
    EXPECT_EQ(getTrackClass(database.getAnimationTrack(static_cast<int32_t>(cases.size()))), nullptr);
    EXPECT_EQ(getTrackClass(TResRef<SAnimation>()), nullptr);
}

} // namespace
