// The GNPS and P particle-system descriptions read from files laid out by hand, field by field at the byte offsets
// of the format: their texts, words, bytes (one of them signed) and float triples, and the blocks they point to.
#include "vantor/collada/CResFile.h"
#include "vantor/io/CMemoryReadFile.h"

#include "tests/vantor/collada/HandLaidFile.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

using namespace vantor::collada;
using vantor::Ptr;

using tests::FloatBits;

// One description "spray" whose every float at byte b holds b / 4, so that a field read from the wrong byte
// shows; its bytes and words hold values of their own.
std::string ParticleFile() {
    // Blocks are placed one after another and joined by pointers, and each pointer is written as
    // an offset within its owner. The root's table of these descriptions is a count at byte 160
    // and a pointer at byte 164.
    tests::HandLaidFile f;
    const uint32_t root = f.place(200);
    f.pointer(root + 0, f.text("0,0,0,844"));
    const uint32_t description = f.place(300);
    f.word(root + 160, 1);
    f.pointer(root + 164, description);
    // The filler must run before the fields below, because several of them overwrite a word of it.
    // Byte 20 gets 5.0 and byte 24 gets 6.0, so a field read one word off comes back wrong by
    // exactly 1. Bytes 0 to 19 are skipped, as they hold pointers and integers only.
    for (uint32_t at = 20; at < 300; at += 4) {
        f.word(description + at, FloatBits(static_cast<float>(at) / 4.0f));
    }
    f.pointer(description + 0, f.text("spray-uid"));
    f.pointer(description + 4, f.text("spray"));
    f.word(description + 8, 1);  // applyNodeScale, then three spare bytes
    f.word(description + 12, 2); // emitter type
    // The sizes live in a block of their own, so the test also proves that the pointer at byte 16
    // is followed.
    const uint32_t sizes = f.place(12);
    f.pointer(description + 16, sizes);
    f.word(sizes + 0, FloatBits(1.5f));
    f.word(sizes + 4, FloatBits(2.5f));
    f.word(sizes + 8, FloatBits(3.5f));
    f.word(description + 28, 100); // MaxParticles
    f.word(description + 44, 3);   // mesh particles in the node's space
    const uint32_t orientation = f.place(60);
    f.pointer(description + 48, orientation);
    // The up vector takes bytes 4 to 15 of the block, here the Y axis. The two flags are
    // neighbouring bytes, 52 and 53, and the low byte of the word comes first.
    f.word(orientation + 4, FloatBits(0.0f));
    f.word(orientation + 8, FloatBits(1.0f));
    f.word(orientation + 12, FloatBits(0.0f));
    f.word(orientation + 52, 0x0100); // align up to velocity: no; keep aligned: yes
    // Two byte fields share each of these words, low byte first: 0x0201 puts 1 at byte 88 and 2 at
    // byte 89. The values 1 to 6 run on through the three words, so swapped or shifted bytes are
    // noticed.
    f.word(description + 88, 0x0201);
    f.word(description + 132, 0x0403);
    f.word(description + 160, 0x0605);
    // The byte 0xFF tells a signed read from an unsigned one: it gives -1 when signed and 255
    // otherwise.
    f.word(description + 200, 0x02FF); // FlipU -1, FlipV 2
    // Three byte fields in a row, 3, 4 and 1 from byte 228 on, with the fourth byte left at zero.
    f.word(description + 228, 0x010403);
    return f.write(root);
}

TEST(ParticleRecordBytesTest, AGNPSDescriptionLaidOutByHandReadsFieldByField) {
    // The string is declared before the reader and the resource, so the memory whose address the
    // reader gets outlives both of these pointers.
    const std::string bytes = ParticleFile();
    const Ptr<vantor::io::IReadFile> file =
        vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "spray.bdae", false);
    const Ptr<CResFile> loaded(new CResFile("spray.bdae", file.get(), false));
    // The assertion stops the test here with the load error as text, since reading the root makes
    // sense only after a successful load.
    ASSERT_TRUE(loaded->isLoaded()) << describeResImageError(loaded->getLoadError());
    const TResTableRef<SParticleSystem2> systems = loaded->getRoot().get(SResRoot::particleSystems2);
    // Exactly one entry is expected, and this must hold before entry 0 is taken below.
    ASSERT_EQ(systems.size(), 1);
    const TResRef<SParticleSystem2> d = systems[0];
    using D = SParticleSystem2;

    EXPECT_STREQ(d.get(D::uid), "spray-uid");
    EXPECT_STREQ(d.get(D::name), "spray");
    EXPECT_EQ(d.get(D::applyNodeScale), 1);
    EXPECT_EQ(d.get(D::emitterType), 2);
    EXPECT_EQ(d.get(D::emitterSizes).get(SEmitterSizes::sizes), (std::array<float, 3>{1.5f, 2.5f, 3.5f}));
    EXPECT_EQ(d.get(D::maxParticles), 100);
    EXPECT_EQ(d.get(D::kind), 3);
    const TResRef<SParticleNodeReference2> orientation = d.get(D::nodeReference);
    EXPECT_EQ(orientation.get(SParticleNodeReference2::upVector), (std::array<float, 3>{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(orientation.get(SParticleNodeReference2::alignUpToVelocity), 0);
    EXPECT_EQ(orientation.get(SParticleNodeReference2::keepAlignUpToVelocity), 1);

    // Floats: the value is the byte offset over 4.
    const struct {
        // The offset is counted from the start of the description and serves twice: it gives the
        // expected value and it names the field when a check fails. Words that hold integers,
        // bytes or pointers are left out, as the filler there was overwritten.
        float value;
        uint32_t offset;
    } floats[] = {
        {d.get(D::birthRate), 20},
        {d.get(D::birthRateVariation), 24},
        {d.get(D::life), 36},
        {d.get(D::lifeVariation), 40},
        {d.get(D::speed), 92},
        {d.get(D::speedVariation), 96},
        {d.get(D::speedScale), 100},
        {d.get(D::spinPhase), 136},
        {d.get(D::spinPhaseVariation), 140},
        {d.get(D::spinTime), 144},
        {d.get(D::spinVariation), 148},
        {d.get(D::spinScale), 152},
        {d.get(D::motionRandom), 204},
        {d.get(D::motionRandomVariation), 208},
        {d.get(D::motionRandomScale), 212},
        {d.get(D::motionRandomChangeTime), 216},
        {d.get(D::motionRandomRandomness), 220},
        {d.get(D::fadeInStart), 232},
        {d.get(D::fadeInEnd), 236},
        {d.get(D::fadeOutStart), 240},
        {d.get(D::fadeOutEnd), 244},
        {d.get(D::diffuseColorAnimLength), 264},
        {d.get(D::textureTranformAnimLength), 284},
    };
    for (const auto& f : floats) {
        // Exact comparison is right here because every offset is a multiple of 4, so the quotient
        // is a whole number that a float holds exactly. Byte 244, for example, gives 61.
        EXPECT_EQ(f.value, static_cast<float>(f.offset) / 4.0f) << f.offset;
    }
    const struct {
        // The offset is that of the first of the three floats.
        std::array<float, 3> value;
        uint32_t offset;
    } triples[] = {
        {d.get(D::targetSize), 52},         {d.get(D::sizeVariation), 64},       {d.get(D::sizeScale), 76},
        {d.get(D::direction), 108},         {d.get(D::directionVariation), 120}, {d.get(D::spinAxis), 164},
        {d.get(D::spinAxisVariation), 176}, {d.get(D::spinPivotPoint), 188},
    };
    for (const auto& t : triples) {
        // Neighbouring floats lie 4 bytes apart, so their filler values differ by 1: the triple at
        // byte 52 must read 13, 14, 15.
        const float first = static_cast<float>(t.offset) / 4.0f;
        EXPECT_EQ(t.value, (std::array<float, 3>{first, first + 1.0f, first + 2.0f})) << t.offset;
    }

    // Bytes, FlipU and FlipV signed.
    EXPECT_EQ(d.get(D::sizeVariationUniform), 1);
    EXPECT_EQ(d.get(D::sizeScaleOverLife), 2);
    EXPECT_EQ(d.get(D::startAngleType), 3);
    EXPECT_EQ(d.get(D::spinKeepAlignedToMotion), 4);
    EXPECT_EQ(d.get(D::spinAxisType), 5);
    EXPECT_EQ(d.get(D::spinAxisInLocalSpace), 6);
    // A read through an unsigned type would give 255 here and fail.
    EXPECT_EQ(d.get(D::flipU), -1);
    EXPECT_EQ(d.get(D::flipV), 2);
    EXPECT_EQ(d.get(D::textureSubDiviseH), 3);
    EXPECT_EQ(d.get(D::textureSubDiviseV), 4);
    EXPECT_EQ(d.get(D::textureSubDiviseRandomPick), 1);
}

// One P description "mist" whose every float field at byte b holds b / 4; its words hold values of their own and
// it points to its emitter sizes, a direction block of kind 1 and a spin axis.
std::string PParticleFile() {
    // This layout has its own table in the root, with the count at byte 152 and the pointer at
    // byte 156, and a shorter description of 144 bytes.
    tests::HandLaidFile f;
    const uint32_t root = f.place(200);
    f.pointer(root + 0, f.text("0,0,0,844"));
    const uint32_t description = f.place(144);
    f.word(root + 152, 1);
    f.pointer(root + 156, description);
    // The float offsets are listed one by one instead of filling a range, so words that are
    // neither listed nor set below keep what the placed block held.
    for (const uint32_t at :
         {32u, 40u, 44u, 48u, 52u, 56u, 60u, 64u, 68u, 92u, 96u, 104u, 108u, 112u, 116u, 120u, 124u, 128u, 132u}) {
        f.word(description + at, FloatBits(static_cast<float>(at) / 4.0f));
    }
    f.pointer(description + 0, f.text("mist"));
    f.word(description + 8, 1); // emitter type
    const uint32_t sizes = f.place(12);
    f.pointer(description + 12, sizes);
    // Only the first size is given, and the test checks only that one.
    f.word(sizes + 0, FloatBits(1.5f));
    f.word(description + 24, 250); // MaxParticles
    f.word(description + 72, 1);   // direction kind
    // The block is a vector in bytes 0 to 11 and a variation at byte 12. X and Z are not written,
    // yet the test expects them to be 0, so it relies on placed blocks starting out zeroed.
    const uint32_t direction = f.place(16);
    f.pointer(description + 76, direction);
    f.word(direction + 4, FloatBits(1.0f));
    f.word(direction + 12, FloatBits(0.25f));
    f.word(description + 80, 2);  // mesh particles
    f.word(description + 100, 1); // key mapping over the life
    f.word(description + 136, 1); // spin axis given
    // Laid out like the direction block: here the vector is the Z axis, from the word at byte 8,
    // and the variation at byte 12 is 0.5.
    const uint32_t axis = f.place(16);
    f.pointer(description + 140, axis);
    f.word(axis + 8, FloatBits(1.0f));
    f.word(axis + 12, FloatBits(0.5f));
    return f.write(root);
}

// The steps match those of the other test, but the description is found through the root's other
// particle table.
TEST(ParticleRecordBytesTest, APDescriptionLaidOutByHandReadsFieldByField) {
    const std::string bytes = PParticleFile();
    const Ptr<vantor::io::IReadFile> file =
        vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "mist.bdae", false);
    const Ptr<CResFile> loaded(new CResFile("mist.bdae", file.get(), false));
    ASSERT_TRUE(loaded->isLoaded()) << describeResImageError(loaded->getLoadError());
    const TResTableRef<SParticleSystem> systems = loaded->getRoot().get(SResRoot::particleSystems);
    ASSERT_EQ(systems.size(), 1);
    const TResRef<SParticleSystem> d = systems[0];
    using P = SParticleSystem;

    EXPECT_STREQ(d.get(P::uid), "mist");
    EXPECT_EQ(d.get(P::emitterType), 1);
    EXPECT_EQ(d.get(P::emitterSizes).get(SEmitterSizes::sizes)[0], 1.5f);
    EXPECT_EQ(d.get(P::maxParticles), 250);
    EXPECT_EQ(d.get(P::directionKind), 1);
    EXPECT_EQ(d.get(P::direction).get(SParticleDirection::direction), (std::array<float, 3>{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(d.get(P::direction).get(SParticleDirection::variation), 0.25f);
    // The spread form takes its variation from byte 4, where the vector form has its Y. That is
    // why 1.0 is expected here and 0.25 above, although both reads follow the same pointer.
    EXPECT_EQ(d.get(P::directionSpread).get(SParticleDirectionSpread::variation),
              1.0f); // the same block, read as kind 2
    EXPECT_EQ(d.get(P::kind), 2);
    EXPECT_EQ(d.get(P::keyMappingType), 1);
    EXPECT_EQ(d.get(P::spinAxisType), 1);
    // The vector and the variation are checked apart, so a shift by one word inside the block
    // would show in both.
    EXPECT_EQ(d.get(P::spinAxis).get(SParticleSpinAxis::axis), (std::array<float, 3>{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(d.get(P::spinAxis).get(SParticleSpinAxis::variation), 0.5f);
    const struct {
        float value;
        uint32_t offset;
    } floats[] = {
        {d.get(P::birthRate), 32},
        {d.get(P::life), 40},
        {d.get(P::lifeVariation), 44},
        {d.get(P::targetSize), 48},
        {d.get(P::sizeVariation), 52},
        {d.get(P::sizeGrowthTime), 56},
        {d.get(P::sizeFadeTime), 60},
        {d.get(P::speed), 64},
        {d.get(P::speedVariation), 68},
        {d.get(P::animOffset), 92},
        {d.get(P::animOffsetVariation), 96},
        {d.get(P::animLength), 104},
        {d.get(P::animLengthVariation), 108},
        {d.get(P::animScaleMultiplier), 112},
        {d.get(P::animScaleMultiplierVariation), 116},
        {d.get(P::spinTime), 120},
        {d.get(P::spinVariation), 124},
        {d.get(P::spinPhase), 128},
        {d.get(P::spinPhaseVariation), 132},
    };
    for (const auto& f : floats) {
        // As before, the expected number comes from the offset: the last float, at byte 132, must
        // read 33.
        EXPECT_EQ(f.value, static_cast<float>(f.offset) / 4.0f) << f.offset;
    }
}

} // namespace
