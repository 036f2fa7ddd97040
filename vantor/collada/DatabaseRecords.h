#pragma once

// The records of a scene database (".bdae") that the engine reads, declared once for the reader and
// for the writer of test data (ResRecordFields.h). docs/bdae-format.md describes the file and the
// layouts decided here where the format leaves them open.

#include "vantor/collada/ResRecordFields.h"

namespace vantor::collada {

struct SResRoot;

// The file's offset space: the 60-byte header, the relocation table, the main data, the chunk section
// (descriptors, then chunk data) and the trailing section.
constexpr uint32_t kResHeaderSize = 60;
// The first word of every file: "BRES".
constexpr uint32_t kResMagic = 0x53455242;
// Header flag bit of an image that holds addresses instead of offsets.
constexpr uint16_t kResRelocatedFlag = 0x8000;
// Pointer values with this bit name the parent's slot (a parent's base carries it).
constexpr uint32_t kResParentSlotBit = 0x80000000;

// The 60-byte file header.
struct SResFileHeader : TResFields<SResFileHeader> {
    static constexpr uint32_t kSize = 60;
    static constexpr Value<0, uint32_t> magic{};
    static constexpr Value<6, uint16_t> flags{};
    static constexpr Value<8, uint32_t> headerSize{};
    static constexpr Value<12, uint32_t> totalSize{};
    static constexpr Value<16, uint32_t> relocationCount{};
    static constexpr Value<20, uint32_t> base{};
    static constexpr Value<24, uint32_t> relocationTableOffset{};
    static constexpr Value<28, uint32_t> stringSectionStart{};
    // The string section's end, which is where the root block begins.
    static constexpr Pointer<32, SResRoot> root{};
    static constexpr Value<36, uint32_t> parentNameOffset{};
    static constexpr Value<44, uint32_t> chunkSectionSize{};
    static constexpr Value<48, uint32_t> chunkCount{};
    static constexpr Value<52, uint32_t> separateChunks{};
    static constexpr Value<56, uint32_t> trailingSectionSize{};
};

// Raw bytes a pointer names (vertex data, key buffers): no size of their own.
struct SRawData {
    static constexpr uint32_t kSize = 0;
};

struct SInt32Value : TResFields<SInt32Value> {
    static constexpr uint32_t kSize = 4;
    static constexpr Value<0, int32_t> value{};
};

struct SFloatValue : TResFields<SFloatValue> {
    static constexpr uint32_t kSize = 4;
    static constexpr Value<0, float> value{};
};

struct SStringEntry : TResFields<SStringEntry> {
    static constexpr uint32_t kSize = 4;
    static constexpr String<0> text{};
};

// --- Animation ---------------------------------------------------------------------------------

struct SAnimationClip : TResFields<SAnimationClip> {
    static constexpr uint32_t kSize = 12;
    static constexpr String<0> name{};
    static constexpr Value<4, int32_t> start{}; // milliseconds
    static constexpr Value<8, int32_t> end{};
};

// What a track animates: the target's name, the target kind (1 to 119), then a component byte or,
// for material parameters (kind 114), the parameter's name.
struct SChannel : TResFields<SChannel> {
    static constexpr uint32_t kSize = 12;
    static constexpr String<0> targetName{};
    static constexpr Value<4, int32_t> kind{};
    static constexpr Value<8, uint8_t> component{};
    static constexpr String<8> secondName{};
};

// How the keys of one animated quantity are stored: key times in one key buffer, key values in another
// (value k starts at valueOffset + k x valueStride).
struct SAnimationSampler : TResFields<SAnimationSampler> {
    static constexpr uint32_t kSize = 32;
    // 0 step (the key at or before the time), else linear.
    static constexpr Value<0, int32_t> interpolate{};
    // 1 unsigned 8-bit frame numbers, 3 unsigned 16-bit frame numbers, 4 signed 32-bit milliseconds.
    static constexpr Value<4, int32_t> timeEncoding{};
    static constexpr Value<12, int32_t> timeBuffer{};
    // 1 bytes, 6 floats.
    static constexpr Value<16, int32_t> elementKind{};
    static constexpr Value<20, int32_t> componentCount{};
    static constexpr Value<24, int32_t> valueBuffer{};
    static constexpr Value<28, uint16_t> valueOffset{};
    static constexpr Value<30, uint16_t> valueStride{};
};

// Time encodings of key times.
constexpr int32_t kFrameTimes8 = 1;
constexpr int32_t kFrameTimes16 = 3;
constexpr int32_t kMillisecondTimes = 4;

struct SAnimationTargetInfo : TResFields<SAnimationTargetInfo> {
    static constexpr uint32_t kSize = 12;
    static constexpr Value<0, int32_t> componentMask{};
    // The animated parameter's component count (its vector size).
    static constexpr Value<4, int32_t> componentCount{};
    static constexpr Pointer<8, SFloatValue> defaultValue{};
};

struct SAnimationQuantization : TResFields<SAnimationQuantization> {
    static constexpr uint32_t kSize = 12;
    // The stored keys: 0 8-bit integers, 1 16-bit integers, 2 floats.
    static constexpr Value<0, int32_t> encoding{};
    static constexpr Pointer<4, SFloatValue> scales{};
    static constexpr Pointer<8, SFloatValue> offsets{};
};

// A track record. Its first channel is the track's target descriptor and its first sampler
// describes the stored values; both tables share the sampler count.
struct SAnimation : TResFields<SAnimation> {
    static constexpr uint32_t kSize = 32;
    static constexpr String<0> name{};
    static constexpr Table<12, SAnimationSampler, 8> samplers{};
    static constexpr Table<12, SChannel, 16> channels{};
    // Word 5 holds the track's class at run time (beside the image here: CResFile::getTrackClass).
    static constexpr Pointer<24, SAnimationTargetInfo> targetInfo{};
    static constexpr Pointer<28, SAnimationQuantization> quantization{};
};

// One key buffer: its byte size and its bytes.
struct SKeyBufferEntry : TResFields<SKeyBufferEntry> {
    static constexpr uint32_t kSize = 8;
    static constexpr Value<0, uint32_t> size{};
    static constexpr Pointer<4, SRawData> data{};
};

// The key buffers of a segment: their count, then one entry per buffer index (the entries follow the
// count directly).
struct SKeyBuffers : TResFields<SKeyBuffers> {
    static constexpr uint32_t kSize = 4;
    static constexpr uint32_t kEntriesOffset = 4;
    static constexpr Value<0, uint32_t> count{};
};

// A time span of the animation and where its keys are: a segment whose data lies in the file has
// stream offset 0, size 0 and its key buffers; a streamed one names its record in the stream file. The
// reference count is 0 in files (the engine keeps it beside the image).
struct SAnimationSegment : TResFields<SAnimationSegment> {
    static constexpr uint32_t kSize = 28;
    static constexpr Value<0, int32_t> start{};
    static constexpr Value<4, int32_t> end{}; // the first value past the segment
    static constexpr Value<8, int32_t> referenceCount{};
    static constexpr Value<12, uint32_t> relocationCount{};
    static constexpr Value<16, uint32_t> streamOffset{};
    static constexpr Value<20, uint32_t> streamSize{};
    static constexpr Pointer<24, SKeyBuffers> keyBuffers{};
};

struct SAnimationSegmentTable : TResFields<SAnimationSegmentTable> {
    static constexpr uint32_t kSize = 8;
    static constexpr Table<0, SAnimationSegment> segments{};
};

// The names of one key of an event track.
struct SEventKey : TResFields<SEventKey> {
    static constexpr uint32_t kSize = 8;
    static constexpr Table<0, SStringEntry> names{};
};

// The timed events of an animation: key times in the time encoding of samplers, one key of names per
// time. Both counts are equal in files we write.
struct SEventTrack : TResFields<SEventTrack> {
    static constexpr uint32_t kSize = 24;
    static constexpr Value<0, int32_t> timeEncoding{};
    static constexpr Value<8, int32_t> timeCount{};
    static constexpr Pointer<12, SRawData> times{};
    static constexpr Table<16, SEventKey> keys{};
};

// The animation data of a database as the animators read it: a view of the root block's animation
// words. Word 20 is non-zero when every track uses one set of key times (one key hint serves them all);
// the built-in clip at 24 spans the whole animation and stands in when the clip table is empty; bit 0 of
// the flags at 52 marks values stored as differences; the clip table is at 56 and the event track at 72.
struct SAnimationData : TResFields<SAnimationData> {
    static constexpr uint32_t kSize = 80;
    static constexpr uint32_t kStoredAsDifference = 1;
    static constexpr Value<20, int32_t> sharedKeys{};
    static constexpr Inline<24, SAnimationClip> builtInClip{};
    static constexpr Value<52, uint32_t> flags{};
    static constexpr Table<56, SAnimationClip> clips{};
    static constexpr Pointer<72, SEventTrack> eventTrack{};
};

// An animation set: the animation library files it is built from, relative to the database.
struct SAnimationSetRecord : TResFields<SAnimationSetRecord> {
    static constexpr uint32_t kSize = 44;
    static constexpr String<0> name{};
    static constexpr Table<4, SStringEntry> libraries{};
};

// --- Animation packages -----------------------------------------------------------------------

// The packed records an animation package is built from: its libraries and named clip references, its
// parametric controllers and their barycentric grids. Reached from root word 76.
namespace anim_pack {

// One triangle of a 2-D grid: the payload (clips index, weights index), then the affine weight functions
// k0..k2, a0..a2, b0..b2 of the three corners over the grid's normalised coordinates.
struct SSurface : TResFields<SSurface> {
    static constexpr uint32_t kSize = 44;
    static constexpr Value<0, uint32_t> clipsIndex{};
    static constexpr Value<4, uint32_t> weightsIndex{};
    static constexpr Floats<8, 9> coefficients{};
};

// One tetrahedron of a 3-D grid: the payload, then k0..k3, a0..a3, b0..b3, c0..c3.
struct SVolume : TResFields<SVolume> {
    static constexpr uint32_t kSize = 72;
    static constexpr Value<0, uint32_t> clipsIndex{};
    static constexpr Value<4, uint32_t> weightsIndex{};
    static constexpr Floats<8, 16> coefficients{};
};

// A cell of a grid's cell table: its entries of the index list.
struct SCell : TResFields<SCell> {
    static constexpr uint32_t kSize = 8;
    static constexpr Value<0, int32_t> first{};
    static constexpr Value<4, int32_t> count{};
};

struct SIndex16 : TResFields<SIndex16> {
    static constexpr uint32_t kSize = 2;
    static constexpr Value<0, uint16_t> value{};
};

struct SBarycentricGrid2D : TResFields<SBarycentricGrid2D> {
    static constexpr uint32_t kSize = 48;
    static constexpr Value<0, int32_t> cellsX{};
    static constexpr Value<4, int32_t> cellsY{};
    static constexpr Floats<8, 2> minimum{};
    static constexpr Floats<16, 2> maximum{};
    static constexpr Table<24, SSurface> surfaces{};
    static constexpr Table<32, SCell> cells{};
    static constexpr Table<40, SIndex16> indices{};
    // The stored counts, which tell a table that does not lie in the database from an empty one.
    static constexpr Value<24, uint32_t> surfaceCount{};
    static constexpr Value<32, uint32_t> cellCount{};
    static constexpr Value<40, uint32_t> indexCount{};
};

struct SBarycentricGrid3D : TResFields<SBarycentricGrid3D> {
    static constexpr uint32_t kSize = 60;
    static constexpr Value<0, int32_t> cellsX{};
    static constexpr Value<4, int32_t> cellsY{};
    static constexpr Value<8, int32_t> cellsZ{};
    static constexpr Floats<12, 3> minimum{};
    static constexpr Floats<24, 3> maximum{};
    static constexpr Table<36, SVolume> volumes{};
    static constexpr Table<44, SCell> cells{};
    static constexpr Table<52, SIndex16> indices{};
    static constexpr Value<36, uint32_t> volumeCount{};
    static constexpr Value<44, uint32_t> cellCount{};
    static constexpr Value<52, uint32_t> indexCount{};
};

// Axis U then axis V of a controller.
struct SAxes : TResFields<SAxes> {
    static constexpr uint32_t kSize = 24;
    static constexpr Floats<0, 3> u{};
    static constexpr Floats<12, 3> v{};
};

// Three or four clip-reference indices, weight indices or weights.
struct SInt3 : TResFields<SInt3> {
    static constexpr uint32_t kSize = 12;
    static constexpr Value<0, int32_t> i0{};
    static constexpr Value<4, int32_t> i1{};
    static constexpr Value<8, int32_t> i2{};
};
struct SInt4 : TResFields<SInt4> {
    static constexpr uint32_t kSize = 16;
    static constexpr Value<0, int32_t> i0{};
    static constexpr Value<4, int32_t> i1{};
    static constexpr Value<8, int32_t> i2{};
    static constexpr Value<12, int32_t> i3{};
};
struct SFloat3 : TResFields<SFloat3> {
    static constexpr uint32_t kSize = 12;
    static constexpr Floats<0, 3> values{};
};
struct SFloat4 : TResFields<SFloat4> {
    static constexpr uint32_t kSize = 16;
    static constexpr Floats<0, 4> values{};
};

// Data of planar (type 1) and spherical (type 2) controllers.
struct SController2DData : TResFields<SController2DData> {
    static constexpr uint32_t kSize = 76;
    static constexpr Pointer<0, SAxes> axes{};
    static constexpr Table<4, SInt3> surfaces{};
    static constexpr Table<12, SFloat3> weightVertices{};
    static constexpr Table<20, SInt3> surfaceWeights{};
    static constexpr Inline<28, SBarycentricGrid2D> grid{};
};

// Data of 3-D controllers (type 3).
struct SController3DData : TResFields<SController3DData> {
    static constexpr uint32_t kSize = 84;
    static constexpr Table<0, SInt4> volumes{};
    static constexpr Table<8, SFloat4> weightVertices{};
    static constexpr Table<16, SInt4> volumeWeights{};
    static constexpr Inline<24, SBarycentricGrid3D> grid{};
};

// A vertex of a circular controller: its clip reference, position and parameter in [0, 1].
struct SVertex1D : TResFields<SVertex1D> {
    static constexpr uint32_t kSize = 20;
    static constexpr Value<0, int32_t> clipReference{};
    static constexpr Floats<4, 3> position{};
    static constexpr Value<16, float> parameter{};
};

struct SSegment1D : TResFields<SSegment1D> {
    static constexpr uint32_t kSize = 4;
    static constexpr Value<0, uint16_t> first{};
    static constexpr Value<2, uint16_t> second{};
};

// Data of circular controllers (type 0).
struct SController1DData : TResFields<SController1DData> {
    static constexpr uint32_t kSize = 20;
    static constexpr Pointer<0, SAxes> axes{};
    static constexpr Table<4, SVertex1D> vertices{};
    static constexpr Table<12, SSegment1D> segments{};
};

// A parametric controller: 0 circular, 1 planar, 2 spherical, 3 three-dimensional. Words 8 to 23 are not
// read.
struct SController : TResFields<SController> {
    static constexpr uint32_t kSize = 28;
    static constexpr String<0> name{};
    static constexpr Value<4, int32_t> type{};
    static constexpr Pointer<24, SRawData> data{};
};

// A library a package draws on: its name and its path relative to the package's database.
struct SLibrary : TResFields<SLibrary> {
    static constexpr uint32_t kSize = 8;
    static constexpr String<0> name{};
    static constexpr String<4> path{};
};

// A named clip: word 0 is not read.
struct SClipReference : TResFields<SClipReference> {
    static constexpr uint32_t kSize = 12;
    static constexpr String<4> library{};
    static constexpr String<8> clip{};
};

// A package. Words 20 and 24 are not read.
struct SAnimationPackage : TResFields<SAnimationPackage> {
    static constexpr uint32_t kSize = 40;
    static constexpr String<0> name{};
    static constexpr Table<4, SLibrary> libraries{};
    static constexpr Table<12, SClipReference> clipReferences{};
    static constexpr Table<28, SController> controllers{};
    static constexpr Value<36, uint32_t> graphCount{};
};

struct SAnimationPackageList : TResFields<SAnimationPackageList> {
    static constexpr uint32_t kSize = 8;
    static constexpr Table<0, SAnimationPackage> packages{};
};

} // namespace anim_pack

// --- Scene objects ------------------------------------------------------------------------------

struct SCamera : TResFields<SCamera> {
    static constexpr uint32_t kSize = 52;
    static constexpr String<0> name{};
    static constexpr Value<4, int32_t> orthographic{};
    // The vertical field of view, or the half height of an orthographic camera.
    static constexpr Value<8, float> yFov{};
    static constexpr Value<12, float> aspectRatio{};
    static constexpr Value<16, float> zNear{};
    static constexpr Value<20, float> zFar{};
    // The up and look vectors in the camera node's space.
    static constexpr Floats<24, 3> up{};
    static constexpr Floats<36, 3> look{};
    // "#" and the UID of the node the camera follows, or null.
    static constexpr String<48> target{};
};

struct SLight : TResFields<SLight> {
    static constexpr uint32_t kSize = 48;
    static constexpr String<0> name{};
    // 0 ambient, 1 point, 2 spot, 3 directional.
    static constexpr Value<8, int32_t> kind{};
    static constexpr Value<12, uint32_t> color{}; // bytes red, green, blue, alpha
    static constexpr Value<16, float> intensity{};
    // Further light values the light data keeps as they stand (CLight::SRecordValues).
    static constexpr Value<20, uint16_t> value20{};
    static constexpr Value<22, uint8_t> byte22{};
    static constexpr Value<23, uint8_t> byte23{};
    static constexpr Value<24, uint32_t> word24{};
    static constexpr Value<28, uint32_t> word28{};
    static constexpr Value<32, uint32_t> word32{};
    static constexpr Value<36, uint32_t> word36{};
    static constexpr Value<40, uint32_t> word40{};
    // Floats: point and spot lights three attenuation factors, spot lights then inner and outer cone angle
    // and falloff.
    static constexpr Pointer<44, SRawData> parameters{};
};

// One axis of one joint of an inverse-kinematics record: kind 1 holds an axis vector.
struct SIKItem : TResFields<SIKItem> {
    static constexpr uint32_t kSize = 24;
    static constexpr Value<0, int32_t> kind{};
    static constexpr Floats<4, 3> axis{};
};

struct SIKEntry : TResFields<SIKEntry> {
    static constexpr uint32_t kSize = 8;
    static constexpr Table<0, SIKItem> items{};
};

struct SIKRecord : TResFields<SIKRecord> {
    static constexpr uint32_t kSize = 16;
    static constexpr String<0> name{};
    static constexpr Table<8, SIKEntry> entries{};
};

// A limit the IK set-up puts on one degree of freedom of one joint.
struct SIKConstraint : TResFields<SIKConstraint> {
    static constexpr uint32_t kSize = 12;
    static constexpr Value<0, uint8_t> enabled{};
    static constexpr Value<1, uint8_t> flag{};
    static constexpr Value<2, uint8_t> joint{};
    static constexpr Value<3, uint8_t> degreeOfFreedom{};
    static constexpr Value<4, float> minimum{};
    static constexpr Value<8, float> maximum{};
};

// The chains an IK set-up names; a usable set-up names exactly one.
struct SIKChainList : TResFields<SIKChainList> {
    static constexpr uint32_t kSize = 8;
    static constexpr Value<0, int32_t> count{};
    static constexpr String<4> name{};
};

struct SIKData : TResFields<SIKData> {
    static constexpr uint32_t kSize = 20;
    static constexpr Value<0, int32_t> chainType{};
    // Index of the inverse-kinematics record (root table ikRecords) that gives the joints' axes.
    static constexpr Value<4, int32_t> ikRecord{};
    static constexpr Table<8, SIKConstraint> constraints{};
    static constexpr Pointer<16, SIKChainList> chains{};
};

// The set-up record the collada factory builds an IK chain description from.
struct SIKSetup : TResFields<SIKSetup> {
    static constexpr uint32_t kSize = 16;
    static constexpr Value<8, uint32_t> disabled{};
    static constexpr Pointer<12, SIKData> data{};
};

// The values of a force entry, in the order the file keeps them for each kind.
struct SGravityForceValues : TResFields<SGravityForceValues> {
    static constexpr uint32_t kSize = 12;
    static constexpr Value<0, float> strength{};
    static constexpr Value<4, float> decay{};
    static constexpr Value<8, int32_t> type{};
};

struct SWindForceValues : TResFields<SWindForceValues> {
    static constexpr uint32_t kSize = 24;
    static constexpr Value<0, float> strength{};
    static constexpr Value<4, float> decay{};
    static constexpr Value<8, int32_t> type{};
    static constexpr Value<12, float> turbulence{};
    static constexpr Value<16, float> frequency{};
    static constexpr Value<20, float> scale{};
};

struct SDeflectorForceValues : TResFields<SDeflectorForceValues> {
    static constexpr uint32_t kSize = 28;
    static constexpr Value<0, float> bounce{};
    static constexpr Value<4, float> variation{};
    static constexpr Value<8, float> chaos{};
    static constexpr Value<12, float> friction{};
    static constexpr Value<16, float> inheritVelocity{};
    static constexpr Value<20, float> width{};
    static constexpr Value<24, float> length{};
};

// Twelve floats, then three bytes (padded to a whole word).
struct SVortexForceValues : TResFields<SVortexForceValues> {
    static constexpr uint32_t kSize = 52;
    static constexpr Value<0, float> axialDrop{};
    static constexpr Value<4, float> adRange{};
    static constexpr Value<8, float> adFalloff{};
    static constexpr Value<12, float> adDamping{};
    static constexpr Value<16, float> orbitalSpeed{};
    static constexpr Value<20, float> osRange{};
    static constexpr Value<24, float> osFalloff{};
    static constexpr Value<28, float> osDamping{};
    static constexpr Value<32, float> omAngularVelocity{};
    static constexpr Value<36, float> omRange{};
    static constexpr Value<40, float> omFalloff{};
    static constexpr Value<44, float> omDamping{};
    static constexpr Value<48, uint8_t> orbitalMotionType{};
    static constexpr Value<49, uint8_t> clockwise{};
    static constexpr Value<50, uint8_t> limitedRange{};
};

// A force entry: its name (what instances name), its UID, its kind, whether it works in its node's relative
// frame, and its value block, laid out by kind.
struct SForceField : TResFields<SForceField> {
    static constexpr uint32_t kSize = 16;
    static constexpr uint8_t kGravity = 0;
    static constexpr uint8_t kWind = 1;
    static constexpr uint8_t kDeflector = 2;
    static constexpr uint8_t kVortex = 3;
    static constexpr String<0> name{};
    static constexpr String<4> uid{};
    static constexpr Value<8, uint8_t> kind{};
    static constexpr Value<9, uint8_t> isAbsolute{};
    static constexpr Pointer<12, SRawData> values{};
    static constexpr Pointer<12, SGravityForceValues> gravityValues{};
    static constexpr Pointer<12, SWindForceValues> windValues{};
    static constexpr Pointer<12, SDeflectorForceValues> deflectorValues{};
    static constexpr Pointer<12, SVortexForceValues> vortexValues{};
};

// --- Images, effects and materials --------------------------------------------------------------

struct SImage : TResFields<SImage> {
    static constexpr uint32_t kSize = 16;
    static constexpr String<0> id{};
    static constexpr String<4> fileName{};
};

// Value types of effect and material parameters that name an image.
constexpr int32_t kFirstSamplerValueType = 12; // "sampler1D"
constexpr int32_t kLastSamplerValueType = 16;  // "samplerRect"

// An effect parameter; the first word of a sampler's first value is an image index (-1 none).
struct SEffectParameter : TResFields<SEffectParameter> {
    static constexpr uint32_t kSize = 24;
    static constexpr String<0> name{};
    static constexpr Value<4, int32_t> valueType{};
    static constexpr Value<8, int32_t> semantic{};
    static constexpr Value<12, int32_t> dimensionCount{};
    static constexpr Pointer<16, SInt32Value> dimensions{};
    static constexpr Pointer<20, SInt32Value> values{};
};

// Where a pass takes one shader parameter's value from: a global parameter (kind 1, named at 12) or an
// effect parameter (its index at 12). The fixed-function and null profiles find the shader parameter by
// semantic (the occurrence-th of it, 0 the first), the programmable profile by its symbol name.
struct SEffectBinding : TResFields<SEffectBinding> {
    static constexpr uint32_t kSize = 16;
    static constexpr uint8_t kGlobalKind = 1;
    static constexpr Value<0, uint16_t> semantic{};
    static constexpr String<4> symbol{};
    static constexpr Value<8, uint8_t> kind{};
    static constexpr Value<9, uint8_t> stage{};
    static constexpr Value<10, uint16_t> occurrence{};
    static constexpr String<12> globalName{};
    static constexpr Value<12, int32_t> parameterIndex{};
};

// A pass's render state as effect files describe it; the engine's render state is made from these words
// (CMaterialRendererManager::makeRenderState reads words 0, 2, 3, 4, 5 and 10 to 14).
struct SRenderStatesGLES : TResFields<SRenderStatesGLES> {
    static constexpr uint32_t kSize = 76;
    static constexpr uint32_t kDescriptionWords = 15;
    static constexpr Value<0, uint32_t> blendAndStencil{};
    static constexpr Value<8, uint32_t> stencilFunctionAndCull{};
    static constexpr Value<12, uint32_t> depthAndModes{};
    static constexpr Value<16, uint32_t> stencilTest{};
    static constexpr Value<20, uint32_t> blendColor{};
    static constexpr Floats<40, 5> values{};
};

// A fixed-function pass: the shader's vertex-state word and 132-byte fragment-state block, stored verbatim.
struct SEffectPassGLES : TResFields<SEffectPassGLES> {
    static constexpr uint32_t kSize = 224;
    static constexpr uint32_t kFragmentStateSize = 132;
    static constexpr Value<4, uint32_t> vertexState{};
    static constexpr Value<8, uint32_t> fragmentState{}; // the first word of the block
    static constexpr Inline<140, SRenderStatesGLES> renderStates{};
    static constexpr Table<216, SEffectBinding> bindings{};
};

// A programmable pass: the two program files and their option texts.
struct SEffectPassGLES2 : TResFields<SEffectPassGLES2> {
    static constexpr uint32_t kSize = 116;
    static constexpr String<4> vertexProgram{};
    static constexpr String<12> vertexOptions{};
    static constexpr String<16> fragmentProgram{};
    static constexpr String<24> fragmentOptions{};
    static constexpr Inline<28, SRenderStatesGLES> renderStates{};
    static constexpr Table<108, SEffectBinding> bindings{};
};

template <class Pass> struct TEffectTechnique : TResFields<TEffectTechnique<Pass>> {
    using Base = TResFields<TEffectTechnique<Pass>>;
    static constexpr uint32_t kSize = 12;
    static constexpr typename Base::template String<0> name{};
    static constexpr typename Base::template Table<4, Pass, 8> passes{};
};

// Which effect technique stands behind each of n renderer technique names, one row of n technique indices
// (bytes) per variant (for instance "LowEnd").
struct SEffectTechniqueVariants : TResFields<SEffectTechniqueVariants> {
    static constexpr uint32_t kSize = 24;
    static constexpr Table<0, SStringEntry, 4> variantNames{};
    static constexpr Table<8, SStringEntry, 12> techniqueNames{};
    static constexpr Value<16, int32_t> mapPresent{};
    static constexpr Pointer<20, SRawData> rows{};
};

// One driver profile's section of an effect.
template <class Pass> struct TEffectProfile : TResFields<TEffectProfile<Pass>> {
    using Base = TResFields<TEffectProfile<Pass>>;
    using Technique = TEffectTechnique<Pass>;
    static constexpr uint32_t kSize = 48;
    static constexpr typename Base::template Table<0, Technique, 4> techniques{};
    static constexpr typename Base::template Table<8, SEffectParameter, 12> parameters{};
    static constexpr typename Base::template Inline<24, SEffectTechniqueVariants> variants{};
};

// An effect: one section per driver profile, each with its own parameter list.
struct SEffect : TResFields<SEffect> {
    static constexpr uint32_t kSize = 260;
    static constexpr String<0> id{};
    static constexpr String<4> name{};
    static constexpr Inline<8, TEffectProfile<SEffectPassGLES>> fixedFunctionProfile{};
    static constexpr Inline<56, TEffectProfile<SEffectPassGLES2>> programmableProfile{};
    static constexpr Table<16, SEffectParameter> fixedFunctionParameters{};
    static constexpr Table<64, SEffectParameter> programmableParameters{};
    static constexpr Table<116, SEffectParameter> thirdProfileParameters{};
    static constexpr Table<168, SEffectParameter> fourthProfileParameters{};
    static constexpr Table<220, SEffectParameter> fifthProfileParameters{};
};

struct SMaterialParameter : TResFields<SMaterialParameter> {
    static constexpr uint32_t kSize = 24;
    static constexpr String<0> name{};
    static constexpr Value<8, int32_t> valueType{};
    static constexpr Pointer<16, SInt32Value> dimensions{};
    static constexpr Pointer<20, SInt32Value> values{};
};

struct SMaterial : TResFields<SMaterial> {
    static constexpr uint32_t kSize = 36;
    static constexpr String<0> id{};
    // The file that holds the effect when the effect index is -1.
    static constexpr String<8> externalEffectFile{};
    // "#" and the effect's name.
    static constexpr String<12> effectReference{};
    static constexpr Table<16, SMaterialParameter> parameters{};
    static constexpr Value<24, int32_t> effectIndex{};
};

// --- Geometry and controllers -------------------------------------------------------------------

// One draw of a mesh: its primitives and where its indices lie (in chunk data).
struct SMeshBuffer : TResFields<SMeshBuffer> {
    static constexpr uint32_t kSize = 56;
    static constexpr Value<0, int32_t> primitiveType{};
    static constexpr Value<4, int32_t> indexType{};
    static constexpr Value<8, int32_t> indexCount{};
    static constexpr Value<12, int32_t> material{};
    static constexpr Value<32, int32_t> firstVertex{};
    static constexpr Value<36, int32_t> vertexEnd{};
    static constexpr Value<40, uint32_t> indexDataSize{};
    static constexpr Pointer<44, SRawData> indexData{};
};

// One vertex attribute of a mesh's vertex data.
struct SVertexStream : TResFields<SVertexStream> {
    static constexpr uint32_t kSize = 16;
    static constexpr Value<0, int32_t> attribute{};
    static constexpr Value<4, int32_t> valueType{};
    static constexpr Value<8, int32_t> componentCount{};
    static constexpr Value<12, uint16_t> offset{};
    static constexpr Value<14, uint16_t> stride{};
};

struct SMesh : TResFields<SMesh> {
    static constexpr uint32_t kSize = 88;
    static constexpr Value<0, int32_t> vertexCount{};
    static constexpr Value<4, uint32_t> attributeMask{};
    static constexpr Table<8, SVertexStream> streams{};
    static constexpr Value<16, uint32_t> vertexDataSize{};
    static constexpr Pointer<20, SRawData> vertexData{};
    static constexpr Table<56, SMeshBuffer> buffers{};
    // Minimum x, y, z, then maximum x, y, z.
    static constexpr Floats<64, 6> boundingBox{};
};

// Where the mesh data of a geometry lies in the file when the database streams its geometry (root word 128), and
// the data of a controller when it streams its controllers (root word 140): the block at the file offset is n
// 32-bit relocation words, then the data (block size bytes, a multiple of 4). Relocation word i holds the
// distance in bytes from itself to a pointer field of the data; such a field holds the distance from itself to
// its target. Words 0 (use count) and 16 (loaded data) are zero in the file; the
// engine keeps them beside the image.
struct SMeshStream : TResFields<SMeshStream> {
    static constexpr uint32_t kSize = 20;
    static constexpr Value<4, uint32_t> relocationCount{};
    static constexpr Value<8, uint32_t> fileOffset{};
    static constexpr Value<12, uint32_t> blockSize{};
};

struct SGeometry : TResFields<SGeometry> {
    static constexpr uint32_t kSize = 16;
    static constexpr String<0> name{};
    // Non-zero: never built, and its buffers are left alone.
    static constexpr Value<8, int32_t> neverConstructed{};
    // The mesh data, or its stream descriptor when the database streams its geometry.
    static constexpr Pointer<12, SMesh> mesh{};
    static constexpr Pointer<12, SMeshStream> meshStream{};
};

// Controller data of a morph: the base geometry (or controller) and the target geometries with their weights.
struct SMorph : TResFields<SMorph> {
    static constexpr uint32_t kSize = 32;
    // "#" and the name of the base geometry or of another controller.
    static constexpr String<0> baseReference{};
    // 0 normalised (the base weighs 1 minus the targets' weights); any other value relative (the base weighs 1).
    static constexpr Value<4, int32_t> method{};
    static constexpr Table<16, SInt32Value> targets{}; // geometry indices
    static constexpr Pointer<28, SFloatValue> weights{};
};

// One vertex a bone moves: its weight and its index relative to the first vertex of the mesh buffer.
struct SSkinInfluence : TResFields<SSkinInfluence> {
    static constexpr uint32_t kSize = 8;
    static constexpr Value<0, float> weight{};
    static constexpr Value<4, uint16_t> vertex{};
};

// The vertices one bone moves in one mesh buffer.
struct SSkinBoneInfluences : TResFields<SSkinBoneInfluences> {
    static constexpr uint32_t kSize = 8;
    static constexpr Table<0, SSkinInfluence> influences{};
};

// The influence lists of one mesh buffer, one per bone in bone order.
struct SSkinBufferInfluences : TResFields<SSkinBufferInfluences> {
    static constexpr uint32_t kSize = 8;
    static constexpr Table<0, SSkinBoneInfluences> bones{};
};

// Controller data of a skin. Matrices are column-major 4x4 with the translation in elements 12 to 14. The
// per-vertex data holds 4 byte bone indices then weightsPerVertex float weights per skin vertex. Byte 108
// holds its GPU buffer at run time (beside the image here).
struct SSkin : TResFields<SSkin> {
    static constexpr uint32_t kSize = 116;
    // Bone count x 16 floats, in bone order.
    static constexpr Pointer<4, SRawData> inverseBindMatrices{};
    static constexpr Floats<8, 16> bindShapeMatrix{};
    // "#" and the name of the skinned geometry (or of another controller).
    static constexpr String<72> geometryReference{};
    static constexpr Value<76, uint32_t> boneCount{};
    // The names of the nodes that drive the bones; the table shares the bone count.
    static constexpr Table<76, SStringEntry> boneNames{};
    static constexpr Value<84, uint32_t> vertexCount{};
    static constexpr Pointer<88, SRawData> vertexData{};
    // One entry per mesh buffer of the skinned geometry.
    static constexpr Pointer<96, SSkinBufferInfluences> influenceLists{};
    static constexpr Value<100, int32_t> boneBoxesPresent{};
    // Bone count x 6 floats: each bone's minimum and maximum corner in the bone's space.
    static constexpr Pointer<104, SRawData> boneBoxes{};
    static constexpr Value<112, uint8_t> weightsPerVertex{};
};

// Controller kinds.
constexpr int32_t kSkinController = 0;
constexpr int32_t kMorphController = 1;
// Built once per scene and shared: a level-of-detail selector.
constexpr int32_t kLODController = 3;
constexpr int32_t kSharedController = 3;

struct SController : TResFields<SController> {
    static constexpr uint32_t kSize = 12;
    static constexpr Value<0, int32_t> kind{};
    static constexpr String<4> name{};
    static constexpr Pointer<8, SRawData> data{};
    // The same field when the database streams its controllers: the descriptor of the block holding the data.
    static constexpr Pointer<8, SMeshStream> dataStream{};
};

// The level-of-detail data of a controller of kind 3: the selector kind (0 distance ranges, 1 projected
// areas), the level count L and the block naming L - 1 thresholds and L - 1 margins (floats).
struct SLODValues : TResFields<SLODValues> {
    static constexpr uint32_t kSize = 16;
    static constexpr Pointer<4, SRawData> thresholds{};
    static constexpr Pointer<12, SRawData> margins{};
};

struct SLODData : TResFields<SLODData> {
    static constexpr uint32_t kSize = 12;
    static constexpr Value<0, int32_t> selectorKind{};
    static constexpr Value<4, int32_t> levelCount{};
    static constexpr Pointer<8, SLODValues> values{};
};

// --- Particle systems ---------------------------------------------------------------------------

// The node a particle system is attached to ("#" and the node's id); the instance data of that
// node's first instance is found when the database is loaded.
struct SParticleNodeReference : TResFields<SParticleNodeReference> {
    static constexpr uint32_t kSize = 8;
    static constexpr String<0> node{};
    static constexpr uint32_t kInstanceDataWord = 4;
};

// The three emitter sizes of a particle-system description; what each means depends on the emitter type.
struct SEmitterSizes : TResFields<SEmitterSizes> {
    static constexpr uint32_t kSize = 12;
    static constexpr Floats<0, 3> sizes{};
};

// The direction block of a P description of direction kind 1: the direction and its angular spread.
struct SParticleDirection : TResFields<SParticleDirection> {
    static constexpr uint32_t kSize = 16;
    static constexpr Floats<0, 3> direction{};
    static constexpr Value<12, float> variation{};
};

// The direction block of a P description of direction kind 2 (random directions): the spread at its second
// float.
struct SParticleDirectionSpread : TResFields<SParticleDirectionSpread> {
    static constexpr uint32_t kSize = 8;
    static constexpr Value<4, float> variation{};
};

// The spin axis of a P description (read for spin axis type 1) and its angular spread.
struct SParticleSpinAxis : TResFields<SParticleSpinAxis> {
    static constexpr uint32_t kSize = 16;
    static constexpr Floats<0, 3> axis{};
    static constexpr Value<12, float> variation{};
};

// A P particle-system description: the settings its system starts from, each at its byte.
struct SParticleSystem : TResFields<SParticleSystem> {
    static constexpr uint32_t kSize = 144;
    static constexpr String<0> uid{};
    static constexpr Value<8, int32_t> emitterType{};
    static constexpr Pointer<12, SEmitterSizes> emitterSizes{};
    static constexpr Value<24, int32_t> maxParticles{};
    static constexpr Value<32, float> birthRate{};
    static constexpr Value<40, float> life{};
    static constexpr Value<44, float> lifeVariation{};
    static constexpr Value<48, float> targetSize{};
    static constexpr Value<52, float> sizeVariation{};
    static constexpr Value<56, float> sizeGrowthTime{};
    static constexpr Value<60, float> sizeFadeTime{};
    static constexpr Value<64, float> speed{};
    static constexpr Value<68, float> speedVariation{};
    // 0 none (a zero direction), 1 the block at 76 is an SParticleDirection, 2 an SParticleDirectionSpread.
    static constexpr Value<72, int32_t> directionKind{};
    static constexpr Pointer<76, SParticleDirection> direction{};
    static constexpr Pointer<76, SParticleDirectionSpread> directionSpread{};
    // 2: mesh particles of the geometry the node reference's node holds; otherwise billboards.
    static constexpr Value<80, int32_t> kind{};
    static constexpr Pointer<84, SParticleNodeReference> nodeReference{};
    static constexpr Value<92, float> animOffset{};
    static constexpr Value<96, float> animOffsetVariation{};
    static constexpr Value<100, int32_t> keyMappingType{};
    static constexpr Value<104, float> animLength{};
    static constexpr Value<108, float> animLengthVariation{};
    static constexpr Value<112, float> animScaleMultiplier{};
    static constexpr Value<116, float> animScaleMultiplierVariation{};
    static constexpr Value<120, float> spinTime{};
    static constexpr Value<124, float> spinVariation{};
    static constexpr Value<128, float> spinPhase{};
    static constexpr Value<132, float> spinPhaseVariation{};
    static constexpr Value<136, int32_t> spinAxisType{};
    static constexpr Pointer<140, SParticleSpinAxis> spinAxis{};
};

// The orientation block of a GNPS description. Mesh systems read the instance's node reference, the mesh
// particles' up vector and their alignment switches; billboard systems read the same bytes as the quads'
// orientation: present, kind (0 along the emission direction, 1 along the velocity, 2 the given axes), whether
// the axes are in the node's space, whether each axis is given, and the two axes.
struct SParticleNodeReference2 : TResFields<SParticleNodeReference2> {
    static constexpr uint32_t kSize = 60;
    static constexpr String<0> node{};
    static constexpr Floats<4, 3> upVector{};
    static constexpr Value<52, uint8_t> alignUpToVelocity{};
    static constexpr Value<53, uint8_t> keepAlignUpToVelocity{};
    static constexpr uint32_t kInstanceDataWord = 56;

    static constexpr Value<0, uint8_t> orientationPresent{};
    static constexpr Value<1, uint8_t> orientationKind{};
    static constexpr Value<2, uint8_t> axesLocal{};
    static constexpr Value<3, uint8_t> axisAGiven{};
    static constexpr Value<4, uint8_t> axisBGiven{};
    static constexpr Floats<8, 3> axisA{};
    static constexpr Floats<20, 3> axisB{};
};

// A GNPS particle-system description: the settings its system starts from, each at its byte.
struct SParticleSystem2 : TResFields<SParticleSystem2> {
    static constexpr uint32_t kSize = 300;
    static constexpr String<0> uid{};
    static constexpr String<4> name{};
    static constexpr Value<8, uint8_t> applyNodeScale{};
    static constexpr Value<12, int32_t> emitterType{};
    static constexpr Pointer<16, SEmitterSizes> emitterSizes{};
    static constexpr Value<20, float> birthRate{};
    static constexpr Value<24, float> birthRateVariation{};
    static constexpr Value<28, int32_t> maxParticles{};
    static constexpr Value<36, float> life{};
    static constexpr Value<40, float> lifeVariation{};
    // Flags: bit 0 mesh particles instead of billboards, bit 1 particles in the node's space.
    static constexpr Value<44, int32_t> kind{};
    static constexpr Pointer<48, SParticleNodeReference2> nodeReference{};
    static constexpr Floats<52, 3> targetSize{};
    static constexpr Floats<64, 3> sizeVariation{};
    static constexpr Floats<76, 3> sizeScale{};
    static constexpr Value<88, uint8_t> sizeVariationUniform{};
    static constexpr Value<89, uint8_t> sizeScaleOverLife{};
    static constexpr Value<92, float> speed{};
    static constexpr Value<96, float> speedVariation{};
    static constexpr Value<100, float> speedScale{};
    static constexpr Value<104, uint8_t> speedScaleOverLife{};
    static constexpr Floats<108, 3> direction{};
    static constexpr Floats<120, 3> directionVariation{};
    static constexpr Value<132, uint8_t> startAngleType{};
    static constexpr Value<133, uint8_t> spinKeepAlignedToMotion{};
    static constexpr Value<136, float> spinPhase{};
    static constexpr Value<140, float> spinPhaseVariation{};
    static constexpr Value<144, float> spinTime{};
    static constexpr Value<148, float> spinVariation{};
    static constexpr Value<152, float> spinScale{};
    static constexpr Value<156, uint8_t> spinScaleOverLife{};
    static constexpr Value<160, uint8_t> spinAxisType{};
    static constexpr Value<161, uint8_t> spinAxisInLocalSpace{};
    static constexpr Floats<164, 3> spinAxis{};
    static constexpr Floats<176, 3> spinAxisVariation{};
    static constexpr Floats<188, 3> spinPivotPoint{};
    static constexpr Value<200, int8_t> flipU{};
    static constexpr Value<201, int8_t> flipV{};
    static constexpr Value<204, float> motionRandom{};
    static constexpr Value<208, float> motionRandomVariation{};
    static constexpr Value<212, float> motionRandomScale{};
    static constexpr Value<216, float> motionRandomChangeTime{};
    static constexpr Value<220, float> motionRandomRandomness{};
    static constexpr Value<224, uint8_t> motionRandomScaleOverLife{};
    static constexpr Value<228, uint8_t> textureSubDiviseH{};
    static constexpr Value<229, uint8_t> textureSubDiviseV{};
    static constexpr Value<230, uint8_t> textureSubDiviseRandomPick{};
    static constexpr Value<232, float> fadeInStart{};
    static constexpr Value<236, float> fadeInEnd{};
    static constexpr Value<240, float> fadeOutStart{};
    static constexpr Value<244, float> fadeOutEnd{};
    static constexpr Value<264, float> diffuseColorAnimLength{};
    static constexpr Value<284, float> textureTranformAnimLength{};
};

// --- Scenes -------------------------------------------------------------------------------------

// One object a node holds: its kind and its instance data.
struct SInstance : TResFields<SInstance> {
    static constexpr uint32_t kSize = 8;
    static constexpr Value<0, int32_t> kind{};
    static constexpr Pointer<4, SRawData> data{};
};

// The instance data of a camera (kind 1) or light (kind 4): "#" and the record's name, and for a light the
// rendering layer of its node.
struct SObjectInstance : TResFields<SObjectInstance> {
    static constexpr uint32_t kSize = 12;
    static constexpr String<4> reference{};
    static constexpr Value<8, int32_t> renderingLayer{};
};

// The attribute bindings of one pass: byte pairs {attribute the pass's shader reads, attribute whose stream
// feeds it}.
struct SAttributePass : TResFields<SAttributePass> {
    static constexpr uint32_t kSize = 12;
    static constexpr Value<4, int32_t> bindingCount{};
    static constexpr Pointer<8, SRawData> bindings{};
};

// An entry of a vertex-attribute table of a material binding: a technique of the material's renderer and its
// passes.
struct SAttributeTable : TResFields<SAttributeTable> {
    static constexpr uint32_t kSize = 12;
    static constexpr String<0> technique{};
    static constexpr Table<4, SAttributePass> passes{};
};

// Which material a mesh buffer of a geometry instance draws with: a material record of this database (its
// index) or, with an external file, the material of that name in that file; then one vertex-attribute table per
// group of driver profiles.
struct SMaterialBinding : TResFields<SMaterialBinding> {
    static constexpr uint32_t kSize = 68;
    static constexpr String<0> externalFile{};
    // "#" and the material's id.
    static constexpr String<4> material{};
    static constexpr Value<8, int32_t> materialIndex{};
    static constexpr Table<20, SAttributeTable> attributesProfileGroup0{}; // profiles 5, 6 and 10
    static constexpr Table<28, SAttributeTable> attributesFixedFunction{}; // profiles 0 to 2
    static constexpr Table<36, SAttributeTable> attributesProgrammable{};  // profiles 3 and 4
    static constexpr Table<44, SAttributeTable> attributesProfileGroup3{}; // profiles 8 and 9
    static constexpr Table<52, SAttributeTable> attributesProfileGroup4{}; // profile 7
};

// The instance data of a geometry (kind 3): an external file holding the geometry or null, "#" and the
// geometry's name, one material binding per mesh buffer and the node's rendering layer.
struct SGeometryInstance : TResFields<SGeometryInstance> {
    static constexpr uint32_t kSize = 24;
    static constexpr String<0> externalFile{};
    static constexpr String<4> reference{};
    static constexpr Table<12, SMaterialBinding> materialBindings{};
    static constexpr Value<20, int32_t> renderingLayer{};
};

// The instance data of a particle system (kind 8, a P description, or kind 9, a GNPS description): an external file or
// null, "#" and the description's UID, the force references ("#" and a force node's UID each) and the material
// bindings.
struct SParticleSystemInstance : TResFields<SParticleSystemInstance> {
    static constexpr uint32_t kSize = 24;
    static constexpr String<0> externalFile{};
    static constexpr String<4> reference{};
    static constexpr Table<8, SStringEntry> forceBindings{};
    static constexpr Table<16, SMaterialBinding> materialBindings{};
};

// A module of a modular character: an instance of a skin controller of the same database with its material
// bindings (laid out as a geometry instance's data).
struct SModularModule : TResFields<SModularModule> {
    static constexpr uint32_t kSize = 8;
    static constexpr Pointer<4, SGeometryInstance> instance{};
};

// A category of a modular character: its name, the name of the module chosen at first, and its modules.
struct SModularCategory : TResFields<SModularCategory> {
    static constexpr uint32_t kSize = 16;
    static constexpr String<0> name{};
    static constexpr String<4> defaultModule{};
    static constexpr Table<8, SModularModule> modules{};
};

// A modular character (node instance kind 13): A categories shown as attributes, followed in the same table by
// B further ones, and the node's rendering layer.
struct SModularSkin : TResFields<SModularSkin> {
    static constexpr uint32_t kSize = 20;
    static constexpr Table<0, SModularCategory> categories{};
    static constexpr Value<8, int32_t> extraCount{};
    static constexpr Value<16, int32_t> renderingLayer{};
};

// One mesh of a level-of-detail mesh instance: the detail level it shows at, and a geometry (kind 3) or
// controller (kind 2) instance with its material bindings.
struct SLODMeshEntry : TResFields<SLODMeshEntry> {
    static constexpr uint32_t kSize = 12;
    static constexpr Value<0, int32_t> level{};
    static constexpr Value<4, int32_t> kind{};
    static constexpr Pointer<8, SGeometryInstance> instance{};
};

// The instance data of a level-of-detail mesh instance (instance kind 14): the controller that holds the
// selector ("#" and its name) and the meshes of every level.
struct SLODMeshes : TResFields<SLODMeshes> {
    static constexpr uint32_t kSize = 12;
    static constexpr String<0> controller{};
    static constexpr Table<4, SLODMeshEntry> meshes{};
};

// A screen-aligned rectangle of a scene (instance kind 11, whose object instance names it): its size, the
// spin about the line of sight (radians: offset plus speed for every 50 units of distance, times pi) and the
// binding of its material. Bytes 28 to 35 are not read.
struct SRectangle : TResFields<SRectangle> {
    static constexpr uint32_t kSize = 36;
    static constexpr String<0> name{};
    static constexpr Value<4, float> width{};
    static constexpr Value<8, float> height{};
    static constexpr Value<12, float> rotationSpeed{};
    static constexpr Value<16, float> rotationOffset{};
    static constexpr Table<20, SMaterialBinding> materialBindings{};
};

// The instance data of a node instance (kind 10): the file holding the node, or null for this database, and "#"
// and the node's id.
struct SNodeInstance : TResFields<SNodeInstance> {
    static constexpr uint32_t kSize = 8;
    static constexpr String<0> externalFile{};
    static constexpr String<4> reference{};
};

// Instance kinds of node records.
constexpr int32_t kCameraInstance = 1;
constexpr int32_t kControllerInstance = 2; // instance data laid out as a geometry instance's
constexpr int32_t kGeometryInstance = 3;
constexpr int32_t kLightInstance = 4;
constexpr int32_t kPParticleSystemInstance = 8; // instance data laid out as a GNPS instance's
constexpr int32_t kGNPSParticleSystemInstance = 9;
constexpr int32_t kNodeInstance = 10;
constexpr int32_t kRectangleInstance = 11;
constexpr int32_t kForceFieldInstance = 12; // instance data laid out as an object instance's
constexpr int32_t kModularSkinInstance = 13;
constexpr int32_t kLODMeshesInstance = 14;
constexpr int32_t kLODTreeInstance = 15;

// How a billboard node turns toward the camera (the record its node record's word 19 points to).
struct SBillboard : TResFields<SBillboard> {
    static constexpr uint32_t kSize = 32;
    static constexpr int32_t kCylindrical = 2;   // constraint: turn only about the up axis
    static constexpr int32_t kAlongViewAxis = 2; // facing source: parallel to the screen
    static constexpr Value<0, int32_t> constraint{};
    static constexpr Value<4, int32_t> facingSource{};
    static constexpr Floats<8, 3> facingAxis{};
    static constexpr Floats<20, 3> upAxis{};
};

struct SNode : TResFields<SNode> {
    static constexpr uint32_t kSize = 80;
    static constexpr String<0> id{};
    static constexpr String<4> name{};
    static constexpr Floats<12, 3> position{};
    static constexpr Floats<24, 4> rotation{}; // quaternion x, y, z, w
    static constexpr Floats<40, 3> scale{};
    static constexpr Value<52, int32_t> visible{};
    static constexpr Table<56, SNode> children{};
    static constexpr Table<64, SInstance> instances{};
    static constexpr Pointer<72, SRawData> extra{};
    // Non-zero for a billboard node; as a pointer, its billboard record.
    static constexpr Value<76, int32_t> billboard{};
    static constexpr Pointer<76, SBillboard> billboardRecord{};
};

// The instance data of a level-of-detail tree (instance kind 15): the controller that holds the selector, the
// node showing this branch at its level, the nodes kept while a finer level shows, and the finer branches.
struct SLODTree : TResFields<SLODTree> {
    static constexpr uint32_t kSize = 100;
    // "#" and the controller's name.
    static constexpr String<0> controller{};
    static constexpr Inline<4, SNode> node{};
    static constexpr Table<84, SNode> keptNodes{};
    static constexpr Table<92, SLODTree> children{};
};

struct SVisualScene : TResFields<SVisualScene> {
    static constexpr uint32_t kSize = 16;
    static constexpr String<0> id{};
    static constexpr String<4> name{};
    static constexpr Table<8, SNode> nodes{};
};

struct SSceneInstanceData : TResFields<SSceneInstanceData> {
    static constexpr uint32_t kSize = 8;
    // "#" and the visual scene's id.
    static constexpr String<4> visualScene{};
};

// Scene instance kinds.
constexpr int32_t kVisualSceneInstance = 6;

struct SSceneInstance : TResFields<SSceneInstance> {
    static constexpr uint32_t kSize = 8;
    static constexpr Value<0, int32_t> kind{};
    static constexpr Pointer<4, SSceneInstanceData> instance{};
};

// --- The root block -----------------------------------------------------------------------------

// The version string every database of this engine carries.
constexpr const char* kDatabaseVersion = "0,0,0,844";

// The root block, where the string section ends. Words 4 (file name holder), 8 (created-object
// list) and 16 (post-processed flag) are zero in the file; the engine keeps them beside the image.
struct SResRoot : TResFields<SResRoot> {
    static constexpr uint32_t kSize = 200;
    static constexpr String<0> version{};
    static constexpr Value<12, int32_t> upAxis{}; // 0 X, 1 Y, 2 Z
    // Words 20 to 79 seen as the animators read them.
    static constexpr Inline<0, SAnimationData> animationData{};
    static constexpr Value<20, int32_t> sharedKeys{};
    static constexpr Inline<24, SAnimationClip> defaultClip{};
    static constexpr Table<36, SAnimation> tracks{};
    static constexpr Value<44, int32_t> streamedAnimationCount{};
    static constexpr Pointer<48, SAnimationSegmentTable> segments{};
    static constexpr Value<52, int32_t> animationFlags{};
    static constexpr Table<56, SAnimationClip> clips{};
    static constexpr Table<64, SAnimationSetRecord> animationSets{};
    static constexpr Pointer<72, SEventTrack> eventTrack{};
    static constexpr Pointer<76, anim_pack::SAnimationPackageList> animationPackages{};
    static constexpr Table<80, SCamera> cameras{};
    static constexpr Table<88, SIKRecord> ikRecords{};
    static constexpr Table<96, SLight> lights{};
    static constexpr Table<104, SImage> images{};
    static constexpr Table<112, SEffect> effects{};
    static constexpr Table<120, SMaterial> materials{};
    // Geometry data is streamed from the file (and so kept when chunk data is released).
    static constexpr Value<128, int32_t> geometryStreamed{};
    static constexpr Table<132, SGeometry> geometries{};
    // Controller data is streamed from the file (and so kept when chunk data is released).
    static constexpr Value<140, int32_t> controllerStreamed{};
    static constexpr Table<144, SController> controllers{};
    static constexpr Table<152, SParticleSystem> particleSystems{};
    static constexpr Table<160, SParticleSystem2> particleSystems2{};
    static constexpr Table<168, SForceField> forceFields{};
    static constexpr Table<176, SRectangle> rectangles{};
    static constexpr Table<184, SVisualScene> visualScenes{};
    static constexpr Table<192, SSceneInstance> sceneInstances{};
};

// Kind-mask bits of chunks (their first word).
constexpr uint32_t kGeometryChunk = 1;
constexpr uint32_t kControllerChunk = 2;

} // namespace vantor::collada
