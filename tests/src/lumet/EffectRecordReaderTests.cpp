// Effect records and emitter definitions: one layout pinned by hand-made bytes, the writer and the reader
// agreeing at every version where the layout changes, and damaged records leaving the effect empty.
#include "lumet/EffectRecordReader.h"

#include "Data/CDataStream.h"
#include "Device/DeviceOptions.h"
#include "Render/CEffectsManager.h"
#include "lumet/EmitterDefinitionLayout.h"
#include "lumet/EmitterShapes.h"
#include "lumet/ForceFields.h"
#include "lumet/SParticle.h"

#include "tools/effects/CEffectsLibraryWriter.h"
#include "tools/render/EffectLibraryWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using lumet::SEffectRecord;
using lumet::SEmitterDefinition;
using vantor::core::vector3df;

// Reads the named effect of a library's bytes through the effects manager.
bool ReadLibraryEffect(const std::string& library, const char* name, SEffectRecord& effect) {
    // EXPECT is used because ASSERT can't be used in a function that returns a value, so a missing
    // effect is recorded as a failure and the return line guards the dereference. A temporary
    // passed as library lives until the call ends, which covers the manager's whole life. The
    // manager and the stream are gone when the caller looks at effect, so the record must not
    // refer to either.
    CEffectsManager manager;
    EXPECT_TRUE(manager.LoadLibrary(reinterpret_cast<const uint8_t*>(library.data()), library.size()));
    const std::unique_ptr<CDataStream> reader = manager.FindEffect(name);
    EXPECT_NE(reader, nullptr) << name;
    return reader != nullptr && lumet::ReadEffectRecord(*reader, manager.GetVersion(), effect);
}

// An emitter using every part of the format; the versions that lack a part read it as its default.
SEmitterDefinition RichEmitter(int shapeKind) {
    SEmitterDefinition d;
    d.name = "sparks";
    d.materialFile = "fx\\sparks.bdae";
    d.materialName = "spark";
    d.techniqueIndex = 3;
    d.techniqueName = "additive";
    d.textureFile = "spark.tga";
    // With no bit set the frames keep their own coordinates.
    // FramesAreClampedToSixteenAndTakeScreenAndAtlasCoordinates sets other masks and expects v0
    // and v1 to be replaced.
    d.screenTextureMask = 0;
    // One parameter for each kind of value: a texture name, the float 1.5 and the integer 7. Each
    // sits in its own field, so a value read into the wrong field shows up in ExpectReadAs.
    d.materialParameters = {
        {"DiffuseMap", 2, 0, "spark.tga", 0, 0.0f}, {"Glow", 0, 5, "", 0, 1.5f}, {"Passes", 0, 1, "", 7, 0.0f}};
    d.shape = lumet::CreateEmitterShape(shapeKind);
    d.attachedSceneFile = "trail.bdae";
    d.worldSpace = true;
    d.velocity = vector3df(0.5f, 1.0f, -2.0f);
    d.speedVariation = 10;
    d.rateMin = 5;
    d.rateMax = 12;
    d.durationMin = 100;
    d.durationMax = 200;
    d.repeatDelayMin = 30;
    d.repeatDelayMax = 40;
    d.startDelay = 50;
    d.spreadY = 15;
    d.spreadX = 25;
    d.spreadZ = 35;
    d.interpolateEmission = true;
    d.occlusionTest = true;
    d.renderType = -3;
    d.axisMode = 2;
    d.sizeX = 1.25f;
    d.sizeY = 2.5f;
    d.angleX = 10;
    d.angleY = 20;
    d.angleZ = 30;
    d.sizeVariation = 4;
    d.colorStart[0] = 255;
    d.colorStart[3] = 128;
    d.colorEnd[1] = 9;
    d.lifeMin = 1000;
    d.lifeMax = 2500;
    d.rotationMin = -5;
    d.rotationMax = 5;
    d.atlasColumns = 4;
    d.atlasRows = 2;
    d.atlasCycle = 6;
    // The two frames differ in v2, 0.5 against 0.6, which lets ExpectReadAs tell which of them was
    // read last.
    d.frames = {{0, 0, 1, 1, 0.5f, 0.5f}, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}};
    d.alignToMotion = true;
    d.renderingLayer = 2;
    d.particleMeshFile = "shard.bdae";
    d.sounds = {{"spark_loop", 1, 2, 150, true}};
    // Keys at 0 and 1, from opaque white to transparent red. The size curve is left out on
    // purpose, so that an absent curve is also covered between two present ones.
    d.colorCurve = {true, {0.0f, 1.0f}, {{{255, 255, 255, 255}}, {{255, 0, 0, 0}}}};
    d.velocityCurve = {true, {0.5f}, {{{0, 1, 0}}}};
    // The raw pointers made here are handed to the smart pointers of d.forceFields below. Nothing
    // else deletes them, so a force added here must also go into that list.
    auto* attractor = new lumet::CAttractorForce();
    attractor->SetPoint(vector3df(1, 2, 3));
    attractor->SetStrength(4);
    attractor->SetAttract(false);
    attractor->SetAxes(true, false, true);
    // The life bounds used here, 0.75, 0.25 and 0.5, are compared exactly after the round trip.
    // The hand-made record stores the bounds as whole numbers, 0 and 100 for a whole life, so
    // choose fractions that are whole hundredths.
    attractor->SetLifeEnd(0.75f);
    auto* acceleration = new lumet::CAccelerationForce();
    acceleration->SetAcceleration(vector3df(0, -9, 0));
    acceleration->SetLifeStart(0.25f);
    auto* orbit = new lumet::COrbitForce();
    orbit->SetCentre(vector3df(1, 1, 1));
    orbit->SetMinSpeeds(vector3df(10, 20, 30));
    orbit->SetMaxSpeeds(vector3df(40, 50, 60));
    auto* spin = new lumet::CSpinForce();
    spin->SetMinSpeed(-90);
    spin->SetMaxSpeed(180);
    spin->SetLifeEnd(0.5f);
    // The order matters: ExpectReadAs casts entry 0 to the attractor, entry 2 to the orbit and
    // entry 3 to the spin.
    d.forceFields = {attractor, acceleration, orbit, spin};
    // Only the second channel gets keys. Halfway between them it gives 0.25 + 0.5 * (0.75 - 0.25)
    // = 0.5, while the first channel, without keys, is expected to give 0.
    CThreeChannelCurve::SChannel& follow = d.followCurve.GetChannel(1);
    follow.keyCount = 2;
    follow.keys = {0.0f, 1.0f};
    follow.values = {0.25f, 0.75f};
    return d;
}

// The definition compared field by field with what the version carries of the rich emitter.
void ExpectReadAs(const SEmitterDefinition& read, const SEmitterDefinition& written, uint32_t version) {
    // The trace adds the version to each failure below, since the caller runs the same checks for
    // many versions. An ASSERT here leaves only this function, and the caller goes on with its
    // next emitter.
    SCOPED_TRACE(testing::Message() << "version 0x" << std::hex << version);
    EXPECT_EQ(read.name, written.name);
    EXPECT_EQ(read.materialFile, written.materialFile);
    EXPECT_EQ(read.materialName, written.materialName);
    // The technique is stored as a number, as a name or not at all. For the rich emitter this
    // gives 0 and an empty name in the oldest versions, then 3 and an empty name, and at last 0
    // and "additive".
    const bool numberedTechnique =
        version >= lumet::kEffectsVersionTechniqueIndex && version < lumet::kEffectsVersionTechniqueName;
    EXPECT_EQ(read.techniqueIndex, numberedTechnique ? written.techniqueIndex : 0);
    EXPECT_EQ(read.techniqueName, version >= lumet::kEffectsVersionTechniqueName ? written.techniqueName : "");
    // The parameter list takes the place of the single texture file. From that version on
    // "spark.tga" comes back only as the texture of the first parameter, and textureFile stays
    // empty.
    const bool parameters = version >= lumet::kEffectsVersionMaterialParameters;
    EXPECT_EQ(read.textureFile, parameters ? "" : written.textureFile);
    ASSERT_EQ(read.materialParameters.size(), parameters ? written.materialParameters.size() : 0u);
    for (size_t i = 0; i < read.materialParameters.size(); ++i) {
        EXPECT_EQ(read.materialParameters[i].name, written.materialParameters[i].name);
        EXPECT_EQ(read.materialParameters[i].texture, written.materialParameters[i].texture);
        EXPECT_EQ(read.materialParameters[i].intValue, written.materialParameters[i].intValue);
        EXPECT_EQ(read.materialParameters[i].floatValue, written.materialParameters[i].floatValue);
    }
    ASSERT_NE(read.shape, nullptr);
    EXPECT_EQ(read.shape->GetType(), written.shape->GetType());
    EXPECT_EQ(read.shape->GetCentre(), written.shape->GetCentre());
    EXPECT_EQ(read.attachedSceneFile, version >= lumet::kEffectsVersionAttachedScene ? written.attachedSceneFile : "");
    EXPECT_EQ(read.worldSpace, written.worldSpace);
    EXPECT_EQ(read.velocity, written.velocity);
    EXPECT_EQ(read.speedVariation, written.speedVariation);
    EXPECT_EQ(read.rateMax, written.rateMax);
    EXPECT_EQ(read.repeatDelayMax, written.repeatDelayMax);
    EXPECT_EQ(read.spreadZ, written.spreadZ);
    EXPECT_EQ(read.occlusionTest, written.occlusionTest);
    EXPECT_EQ(read.renderType, written.renderType);
    EXPECT_EQ(read.axisMode, written.axisMode);
    EXPECT_EQ(read.angleZ, written.angleZ);
    EXPECT_EQ(read.sizeVariation, written.sizeVariation);
    EXPECT_EQ(std::memcmp(read.colorStart, written.colorStart, 4), 0);
    EXPECT_EQ(std::memcmp(read.colorEnd, written.colorEnd, 4), 0);
    EXPECT_EQ(read.rotationMin, written.rotationMin);
    EXPECT_EQ(read.rotationMax, written.rotationMax);
    EXPECT_EQ(read.atlasCycle, version >= lumet::kEffectsVersionAtlas ? written.atlasCycle : 0);
    EXPECT_EQ(read.atlasRows, version >= lumet::kEffectsVersionAtlas ? written.atlasRows : 0);
    // Versions without a frame count hold exactly one frame, so the last frame read is the first
    // one written and its v2 is 0.5. Later versions return both frames and the last v2 is 0.6. The
    // size is asserted first because back() on an empty list is undefined.
    ASSERT_EQ(read.frames.size(), version >= lumet::kEffectsVersionFrameCount ? written.frames.size() : 1u);
    EXPECT_EQ(read.frames.back().v2, written.frames[read.frames.size() - 1].v2);
    EXPECT_EQ(read.alignToMotion, written.alignToMotion);
    EXPECT_EQ(read.renderingLayer, written.renderingLayer);
    EXPECT_EQ(read.particleMeshFile, written.particleMeshFile);
    ASSERT_EQ(read.sounds.size(), version >= lumet::kEffectsVersionSounds ? 1u : 0u);
    if (!read.sounds.empty()) {
        EXPECT_EQ(read.sounds[0].name, "spark_loop");
        EXPECT_EQ(read.sounds[0].fadeIn, 150);
        EXPECT_TRUE(read.sounds[0].loop);
    }
    EXPECT_TRUE(read.colorCurve.present);
    EXPECT_EQ(read.colorCurve.values, written.colorCurve.values);
    // RichEmitter sets no size curve, so the reader must take the absence mark and still find the
    // velocity curve right after it.
    EXPECT_FALSE(read.sizeCurve.present);
    EXPECT_EQ(read.velocityCurve.times, written.velocityCurve.times);
    // Every version carries all four forces. The count is asserted because the loop and the casts
    // below index the list without checking.
    ASSERT_EQ(read.forceFields.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(read.forceFields[i]->GetType(), written.forceFields[i]->GetType());
        EXPECT_EQ(read.forceFields[i]->GetLifeStart(), written.forceFields[i]->GetLifeStart());
        EXPECT_EQ(read.forceFields[i]->GetLifeEnd(), written.forceFields[i]->GetLifeEnd());
    }
    const auto* attractor = dynamic_cast<const lumet::CAttractorForce*>(read.forceFields[0].get());
    ASSERT_NE(attractor, nullptr);
    EXPECT_EQ(attractor->GetPoint(), vector3df(1, 2, 3));
    EXPECT_FALSE(attractor->GetAttract());
    // SetAxes got true, false, true, so the second axis is off and the third is on. Checking both
    // catches flags that are shifted or merged.
    EXPECT_FALSE(attractor->GetAxis(1));
    EXPECT_TRUE(attractor->GetAxis(2));
    const auto* orbit = dynamic_cast<const lumet::COrbitForce*>(read.forceFields[2].get());
    ASSERT_NE(orbit, nullptr);
    EXPECT_EQ(orbit->GetMaxSpeeds(), vector3df(40, 50, 60));
    const auto* spin = dynamic_cast<const lumet::CSpinForce*>(read.forceFields[3].get());
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->GetMinSpeed(), -90);
    float follow[3];
    // Halfway through life the second channel gives 0.5 where the curve is stored. Older versions
    // have no curve and fall back on a constant that depends on worldSpace, which is true for the
    // rich emitter. The hand-made record covers the other case.
    read.followCurve.Evaluate(0.5f, &follow[0], &follow[1], &follow[2]);
    if (version >= lumet::kEffectsVersionFollowCurve) {
        EXPECT_EQ(follow[0], 0.0f);
        EXPECT_EQ(follow[1], 0.5f);
    } else {
        EXPECT_EQ(follow[1], 0.0f) << "older versions: 0 in world space";
    }
}

TEST(EffectRecordReaderTest, TheOldestLayoutReadsFromHandMadeBytes) {
    // Version 0x20006 without a dictionary, written field by field as the format lists them.
    CDataStream s(512);
    // The length counts bytes, not characters: "puff" writes 16 and then four words, 20 bytes in
    // all, and an empty string is just the length 0. The words go out through WriteBytes because
    // the character comes first in them, while the stream's integers have their highest byte
    // first.
    auto inlineString = [&](const char* text) {
        const std::string t(text);
        s.WriteInt(static_cast<int>(t.size() * 4));
        for (const char c : t) {
            const char word[4] = {c, 0, 0, 0};
            s.WriteBytes(word, 4);
        }
    };
    inlineString("puff"); // effect name
    s.WriteInt(1);        // one emitter
    inlineString("e");    // emitter name
    inlineString("");     // material file
    inlineString("Unlit Non Textured");
    inlineString("smoke.tga"); // texture file (before parameter lists)
    s.WriteInt(1);             // box
    s.WriteVector3(0, 1, 0);   // centre
    s.WriteVector3(2, 0, 4);   // size
    // The value 2 is neither of the usual flag values. A reader that took every non-zero byte as
    // true would fail the worldSpace check below.
    s.WriteByte(2);            // world space: only 1 is true
    s.WriteVector3(0, 0.25f, 0);
    // In order: speed variation 1, rates 2 to 12, durations 3 and 4, repeat delays 5 and 6, start
    // delay 7, spreads 8, 9 and 10. The values nearly all differ, so the later checks of rateMax
    // 12 and spreadZ 10 would notice a skipped or swapped field.
    for (const int value : {1, 2, 12, 3, 4, 5, 6, 7, 8, 9, 10}) {
        s.WriteInt(value); // speed variation, rates, durations, repeat delays, start delay, spreads
    }
    s.WriteByte(1);    // interpolate emission
    s.WriteByte(0);    // occlusion test
    // The render type is one signed byte: 0xFE is 254 unsigned and -2 signed.
    s.WriteByte(0xFE); // render type -2
    s.WriteInt(1);     // axis mode
    for (const float value : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}) {
        s.WriteFloat(value); // sizes and angles
    }
    s.WriteInt(11);                              // size variation
    // Alpha is in the highest byte, then red, green and blue. 0x80FF4020 therefore becomes 255,
    // 64, 32, 128 in the red, green, blue, alpha order of colorStart.
    s.WriteInt(static_cast<int>(0x80FF4020u));   // colour start
    s.WriteInt(static_cast<int>(0xFF000000u));   // colour end
    for (const int value : {500, 2500, -1, 1}) { // life, rotation
        s.WriteInt(value);
    }
    for (const float value : {0.0f, 1.0f, 1.0f, 0.0f, 0.5f, 0.5f}) {
        s.WriteFloat(value); // the one frame
    }
    s.WriteByte(0); // align to motion
    s.WriteInt(2);  // rendering layer
    s.WriteInt(0);  // particle mesh: empty inline string
    s.WriteByte(0); // no colour curve
    s.WriteByte(1); // size curve, one key
    s.WriteInt(1);
    // One key of the size curve is its time, 0.5, followed by its two values, 3 and 4.
    s.WriteVector3(0.5f, 3, 4);
    s.WriteByte(0); // no velocity curve
    s.WriteInt(1);  // one force: spin 90 to 90 over the whole life
    // Kind 4, lowest speed 90, highest speed 90, then the start and end of its life as 0 and 100.
    // Equal speeds leave no room for chance, so the particle's spin can be checked against a fixed
    // number.
    for (const int value : {4, 90, 90, 0, 100}) {
        s.WriteInt(value);
    }
    // The size is taken before rewinding and compared with the position after reading. A field
    // read too short or too long would otherwise go unnoticed at the end of the record.
    const int size = s.GetSize();
    s.SetPosition(0);

    SEffectRecord effect;
    ASSERT_TRUE(lumet::ReadEffectRecord(s, 0x20006, effect));
    EXPECT_EQ(s.GetPosition(), size) << "the record is consumed exactly";
    EXPECT_EQ(effect.name, "puff");
    ASSERT_EQ(effect.emitters.size(), 1u);
    const SEmitterDefinition& d = effect.emitters[0];
    EXPECT_EQ(d.materialName, "Unlit Non Textured");
    EXPECT_EQ(d.textureFile, "smoke.tga");
    const auto* box = dynamic_cast<const lumet::CBoxShape*>(d.shape.get());
    ASSERT_NE(box, nullptr);
    // The box is stored as centre and size and kept as bounds. Lowest x is 0 - 2 / 2 = -1 and
    // highest z is 0 + 4 / 2 = 2.
    EXPECT_EQ(box->GetExtents()[0], -1.0f);
    EXPECT_EQ(box->GetExtents()[5], 2.0f);
    EXPECT_FALSE(d.worldSpace);
    EXPECT_EQ(d.rateMax, 12);
    EXPECT_EQ(d.spreadZ, 10);
    EXPECT_EQ(d.renderType, -2);
    EXPECT_EQ(d.angleZ, 5.0f);
    const uint8_t colour[4] = {255, 64, 32, 128};
    EXPECT_EQ(std::memcmp(d.colorStart, colour, 4), 0);
    EXPECT_EQ(d.colorEnd[3], 255);
    // 12 particles a second, each living up to 2500 ms, give 12 * 2500 / 1000 = 30 alive at once.
    EXPECT_EQ(d.GetRequestedParticleCount(), 30u) << "RateMax 12, LifeMax 2500";
    ASSERT_EQ(d.frames.size(), 1u);
    EXPECT_EQ(d.frames[0].v0, 1.0f);
    EXPECT_EQ(d.renderingLayer, 2);
    ASSERT_TRUE(d.sizeCurve.present);
    EXPECT_EQ(d.sizeCurve.values[0][1], 4.0f);
    ASSERT_EQ(d.forceFields.size(), 1u);
    lumet::SParticle particle{};
    d.forceFields[0]->InitParticle(particle);
    // The record holds degrees and the particle gets radians: 90 degrees is pi / 2, about 1.5708.
    EXPECT_NEAR(particle.spinSpeed, 1.5708f, 1e-4f);
    float follow = 0;
    d.followCurve.Evaluate(0.0f, &follow);
    EXPECT_EQ(follow, 1.0f) << "older versions: 1 outside world space";
}

TEST(EffectRecordReaderTest, WriterAndReaderAgreeAtEveryLayoutChange) {
    const uint32_t versions[] = {0x20006, 0x20008, 0x20009, 0x2000A, 0x2000B, 0x2000C, 0x2000D,
                                 0x2000E, 0x2000F, 0x20010, 0x20011, 0x20012, 0x20013, 0x20014};
    SEffectRecord effect{"blast", {}};
    // One emitter for each shape kind from 0 to 4, all in one effect. Since the emitters follow
    // each other in the record, a shape read with the wrong length also spoils the emitters after
    // it.
    for (int kind = 0; kind <= 4; ++kind) {
        effect.emitters.push_back(RichEmitter(kind));
    }
    for (const uint32_t version : versions) {
        tools::CEffectsLibraryWriter writer(version);
        writer.AddEffect(effect);
        // A fresh record for each version, so that nothing read at an earlier version can satisfy
        // the checks of a later one.
        SEffectRecord read;
        ASSERT_TRUE(ReadLibraryEffect(writer.Write(), "blast", read)) << std::hex << version;
        EXPECT_EQ(read.name, "blast");
        ASSERT_EQ(read.emitters.size(), 5u);
        for (size_t i = 0; i < 5; ++i) {
            ExpectReadAs(read.emitters[i], effect.emitters[i], version);
        }
    }
}

TEST(EffectRecordReaderTest, WithoutADictionaryReferencesReadEmptyAndStringsInline) {
    // The second argument leaves the dictionary out. Names written inline, such as the emitter's
    // and the technique's, must survive. Names written as references have nothing to refer to and
    // must read as empty without failing the record.
    tools::CEffectsLibraryWriter writer(0x20014, false);
    writer.AddEffect(SEffectRecord{"blast", {RichEmitter(2)}});
    SEffectRecord read;
    ASSERT_TRUE(ReadLibraryEffect(writer.Write(), "blast", read));
    ASSERT_EQ(read.emitters.size(), 1u);
    const SEmitterDefinition& d = read.emitters[0];
    EXPECT_EQ(d.name, "sparks");
    EXPECT_EQ(d.techniqueName, "additive");
    EXPECT_EQ(d.attachedSceneFile, "");
    EXPECT_EQ(d.particleMeshFile, "");
    ASSERT_EQ(d.materialParameters.size(), 3u);
    EXPECT_EQ(d.materialParameters[0].name, "");
    EXPECT_EQ(d.materialParameters[0].texture, "");
    // The numbers that follow an unresolved name must still be right: 1.5 here, the fade of 150
    // and the rendering layer below. They show that a reference takes up its place in the stream
    // even when it yields no text.
    EXPECT_EQ(d.materialParameters[1].floatValue, 1.5f);
    ASSERT_EQ(d.sounds.size(), 1u);
    EXPECT_EQ(d.sounds[0].name, "");
    EXPECT_EQ(d.sounds[0].fadeIn, 150);
    EXPECT_EQ(d.renderingLayer, 2);
}

TEST(EffectRecordReaderTest, FramesAreClampedToSixteenAndTakeScreenAndAtlasCoordinates) {
    SEmitterDefinition many = RichEmitter(0);
    // One more than the reader keeps. If it stopped after 16 records, the six floats of the last
    // one would be read as the fields that follow, which the rendering layer and the forces would
    // reveal.
    many.frames.assign(17, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f});
    SEmitterDefinition atlas = RichEmitter(0);
    atlas.atlasGrid = true;
    // Both the grid and the screen mask are set, to show which one decides: the grid's coordinates
    // are expected below, not the 1 and 0 that the mask gives in the "screen" effect.
    atlas.screenTextureMask = 1;
    SEmitterDefinition screen = RichEmitter(0);
    screen.screenTextureMask = 4;
    tools::CEffectsLibraryWriter writer;
    writer.AddEffect(SEffectRecord{"many", {many}});
    writer.AddEffect(SEffectRecord{"atlas", {atlas}});
    writer.AddEffect(SEffectRecord{"screen", {screen}});
    const std::string library = writer.Write();

    SEffectRecord read;
    ASSERT_TRUE(ReadLibraryEffect(library, "many", read));
    ASSERT_EQ(read.emitters[0].frames.size(), 16u);
    EXPECT_EQ(read.emitters[0].renderingLayer, 2) << "all 17 records were consumed";
    EXPECT_EQ(read.emitters[0].forceFields.size(), 4u);

    // The same record is reused for all three effects, so reading must replace the emitters of the
    // previous one rather than append to them.
    ASSERT_TRUE(ReadLibraryEffect(library, "atlas", read));
    for (const lumet::SParticleFrame& frame : read.emitters[0].frames) {
        EXPECT_EQ(frame.u0, 0.0f);
        // With 4 columns and 2 rows the first cell is 1 / 4 = 0.25 wide and 1 / 2 = 0.5 high. Its
        // corners are (0, 0.5) and (0.25, 0), and both frames get them whatever was stored.
        EXPECT_EQ(frame.v0, 0.5f);
        EXPECT_EQ(frame.u1, 0.25f);
        EXPECT_EQ(frame.v1, 0.0f);
        EXPECT_EQ(frame.u2, 0.5f) << "the third pair is kept";
    }
    ASSERT_TRUE(ReadLibraryEffect(library, "screen", read));
    // The stored frame has v0 0.2 and v1 0.4, and the mask turns them into the full height, from 1
    // to 0.
    EXPECT_EQ(read.emitters[0].frames[1].v0, 1.0f);
    EXPECT_EQ(read.emitters[0].frames[1].v1, 0.0f);
}

TEST(EffectRecordReaderTest, DamagedRecordsLeaveTheEffectEmpty) {
    const uint32_t version = 0x20011; // no follow curve: the record ends with the last force
    auto recordOf = [&](const SEmitterDefinition& emitter) {
        CDataStream stream(256);
        tools::CEffectsLibraryWriter::WriteEffectRecord(stream, SEffectRecord{"bad", {emitter}}, version);
        // The bytes are copied into a string with an explicit length, because the record contains
        // zero bytes and the stream ends with this function.
        return std::string(stream.GetData(), static_cast<size_t>(stream.GetSize()));
    };
    auto patchInt = [](std::string& bytes, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            // Highest byte first, to match the stream's integers: 7 is written as 0, 0, 0, 7.
            bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
        }
    };
    SEmitterDefinition plain;
    // The offsets below rest on this emitter being otherwise default, with empty names and a
    // single force at the very end. Any change here or to the version moves them.
    plain.forceFields = {new lumet::CSpinForce()};
    const std::string good = recordOf(plain);
    // Effect name (inline: a length and a 32-bit word per character, 16) and count (4), then emitter name,
    // material file, material name (4 each), technique number (4), parameter count and mask (8): the shape
    // kind lies at 44. The spin force's kind lies 20 bytes before the end.
    std::string shapeKind = good;
    patchInt(shapeKind, 44, 7);
    std::string forceKind = good;
    patchInt(forceKind, good.size() - 20, 9);
    std::string hugeForceCount = good;
    // The force count is the integer just before the 20 bytes of the one force, hence 24 from the
    // end. The record claims 2147483647 forces while holding data for one, and reading must fail
    // instead of trusting the count.
    patchInt(hugeForceCount, good.size() - 24, 0x7FFFFFFF);
    std::string hugeEmitterCount = good;
    patchInt(hugeEmitterCount, 16, 0x10000000);
    std::string negativeEmitters = good;
    // All bits set is -1 as a signed integer. It counts as no emitters, so the read succeeds
    // although the emitter's bytes are left over.
    patchInt(negativeEmitters, 16, 0xFFFFFFFF);
    const struct {
        const char* what;
        std::string record;
        bool reads;
    } cases[] = {
        {"a sound record", good, true},
        {"shape kind 7", shapeKind, false},
        {"force kind 9", forceKind, false},
        {"a force count past the data", hugeForceCount, false},
        {"an emitter count past the data", hugeEmitterCount, false},
        {"a negative emitter count: no emitters", negativeEmitters, true},
        {"a record cut short", good.substr(0, good.size() - 1), false},
    };
    for (const auto& c : cases) {
        // The stream works directly on the bytes of c.record, which outlives it. The cast is
        // needed only because the constructor takes a non-const pointer.
        CDataStream stream(const_cast<char*>(c.record.data()), static_cast<int>(c.record.size()), false);
        SEffectRecord effect;
        EXPECT_EQ(lumet::ReadEffectRecord(stream, version, effect), c.reads) << c.what;
        // The name is expected even when reading fails, because every kind of damage lies at byte
        // 16 or later, after the name. Only the emitters are dropped, including any that were read
        // before the damage.
        EXPECT_EQ(effect.name, "bad") << c.what;
        if (!c.reads) {
            EXPECT_TRUE(effect.emitters.empty()) << c.what;
        }
    }
}

} // namespace

namespace {

// The sample bundle's library, read back through the effects manager: its sparks and its blood, each one burst of
// 50 ms (count x 20 particles a second, no repeat) of one colour from a point, drawn with the particle texture
// under the built-in renderer that blends by the texture's alpha.
TEST(SampleEffectLibrary, ItsImpactsReadBackAsTheirBursts) {
    // The library is built once, and each case reads its effect through a manager of its own.
    const std::string library = tools::WriteSampleEffectLibrary("sparks", "blood", "particle.tga");
    const struct {
        const char* name;
        int32_t rate;
        uint8_t red;
    } cases[] = {{"sparks", 24 * 20, 255}, {"blood", 30 * 20, 150}};
    // The rate is the burst's count spread over its 50 ms: 24 * 20 = 480 a second for 0.05 s gives
    // 24 sparks, and 600 a second gives 30 for the blood. The red channel, 255 against 150, tells
    // the two effects apart.
    for (const auto& [name, rate, red] : cases) {
        SEffectRecord effect;
        ASSERT_TRUE(ReadLibraryEffect(library, name, effect)) << name;
        EXPECT_EQ(effect.name, name);
        ASSERT_EQ(effect.emitters.size(), 1u) << name;
        const SEmitterDefinition& d = effect.emitters.front();
        EXPECT_EQ(d.materialName, "Unlit Textured Blend Texture Alpha No Culling") << name;
        ASSERT_EQ(d.materialParameters.size(), 1u) << name;
        EXPECT_EQ(d.materialParameters.front().name, "Texture0") << name;
        EXPECT_EQ(d.materialParameters.front().texture, "particle.tga") << name;
        EXPECT_EQ(d.rateMin, rate) << name;
        EXPECT_EQ(d.rateMax, rate) << name;
        EXPECT_EQ(d.durationMin, 50) << name;
        // A repeat delay of -1 means that the burst does not come again.
        EXPECT_EQ(d.repeatDelayMin, -1) << name;
        EXPECT_EQ(d.colorStart[0], red) << name;
        // Start and end share the same red, so the colour does not change over a particle's life.
        EXPECT_EQ(d.colorEnd[0], red) << name;
        EXPECT_GT(d.velocity.Z, 0.0f) << name << ": thrown out along the impact's normal";
        ASSERT_NE(d.shape, nullptr);
    }
}

} // namespace
