/*
 * Pins down the packed state records that describe fixed-function shaders: which bits each setter
 * writes, which flags follow from a texture environment, how the fragment record lies in memory
 * and is hashed, and how both records go to named attributes and back. The expected words and
 * bytes are written out as literals, so a change of layout fails here even when setters and
 * getters still agree with each other. The last test covers the set that keeps one record per
 * distinct state, whose address then serves in the shader name.
 */
#include "vantor/io/CAttributes.h"
#include "vantor/video/E_COMPARE_FUNCTION.h"
#include "vantor/video/SFixedGLShaderFragmentState.h"
#include "vantor/video/SFixedGLShaderStateSets.h"
#include "vantor/video/SFixedGLShaderVertexState.h"
#include "vantor/video/SFixedGLTextureEnvironment.h"
#include "vantor/video/fixedGLStateNames.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using Env = SFixedGLTextureEnvironment;
using Vertex = SFixedGLShaderVertexState;

// Lists the entries of the group that is open at the moment, in the order they were written.
// Nested groups are not among them, so each has to be opened and listed separately.
std::vector<std::string> namesOf(const io::IAttributes& attributes) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < attributes.getCount(); ++i) {
        names.emplace_back(attributes.getNameAt(i));
    }
    return names;
}

TEST(FixedGLShaderState, NameListsHoldTheDumpNamesInIndexOrder) {
    // Whole lists are compared, character by character, because a name's position is the value
    // stored in the state and its text is what a dump holds. The trailing space of the last name
    // counts too.
    const struct {
        const char* const* names;
        std::vector<std::string> expected;
    } cases[] = {
        {getShadeModelNames(), {"Flat", "Smooth"}},
        {getFogModeNames(), {"None", "Linear", "Exp", "Exp2"}},
        {getHintNames(), {"Fastest", "Nicest", "Don't Care"}},
        {getTextureEnvModeNames(), {"Modulate", "Replace", "Decal", "Blend", "Add", "Combine"}},
        {getCombineFunctionNames(),
         {"Modulate", "Replace", "Add", "Add Signed", "Interpolate", "Substract", "DOT3 RGB"}},
        {getCombineSourceNames(), {"Texture", "Constant", "Previous", "Primary Color"}},
        {getCombineOperandNames(), {"Source Color", "1 - Source Color", "Source Alpha", "1 - Source Alpha"}},
        {getTexGenModeNames(), {"None", "Simple Sphere Map", "Sphere Map"}},
        {getColorGenModeNames(),
         {"None", "Skinned Mesh - ObjectSpace Directional Light", "Skinned Mesh - ObjectSpace Point Light",
          "ObjectSpace Directional Light", "ObjectSpace Point Light", "TangentSpace Directional Light",
          "TangentSpace Point Light "}},
    };
    for (const auto& test : cases) {
        std::vector<std::string> names;
        // The lists carry no length; a null pointer ends them. Comparing the collected vectors
        // catches a surplus name as well as a missing one.
        for (const char* const* name = test.names; *name != nullptr; ++name) {
            names.emplace_back(*name);
        }
        EXPECT_EQ(names, test.expected);
    }
}

TEST(FixedGLShaderState, TheDefaultEnvironmentModulatesTextureByPrevious) {
    const Env env;
    EXPECT_EQ(env.envMode, 0u);
    // The whole packed word, which is also what the stored records contain. The getters checked
    // below read its parts one by one.
    EXPECT_EQ(env.combiner, 0x5862A000u);
    EXPECT_EQ(env.rgbScale, 1.0f);
    EXPECT_EQ(env.alphaScale, 1.0f);
    EXPECT_EQ(env.getRGBMode(), Env::ECF_MODULATE);
    EXPECT_EQ(env.getAlphaMode(), Env::ECF_MODULATE);
    const uint32_t sources[3] = {Env::ES_TEXTURE, Env::ES_PREVIOUS, Env::ES_CONSTANT};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(env.getRGBOperand(i), Env::EO_SOURCE_COLOR);
        EXPECT_EQ(env.getAlphaOperand(i), Env::EO_SOURCE_ALPHA);
        EXPECT_EQ(env.getRGBSource(i), sources[i]);
        EXPECT_EQ(env.getAlphaSource(i), sources[i]);
    }
    EXPECT_TRUE(env.hasTexture());
    // False although the third source is the constant: modulate takes two arguments, so the third
    // does not count.
    EXPECT_FALSE(env.hasConstantColor());
}

TEST(FixedGLShaderState, FlagsFollowWhatTheModeAndTheCombinerRead) {
    // Gives the colour and the alpha side the same function and the same three sources. A case
    // that needs the two sides to differ changes one of them afterwards.
    const auto combine = [](uint32_t function, uint32_t s0, uint32_t s1, uint32_t s2) {
        Env env;
        env.setEnvMode(Env::EM_COMBINE);
        env.setRGBMode(function);
        env.setAlphaMode(function);
        const uint32_t sources[3] = {s0, s1, s2};
        for (uint32_t i = 0; i < 3; ++i) {
            env.setRGBSource(i, sources[i]);
            env.setAlphaSource(i, sources[i]);
        }
        return env;
    };
    const auto mode = [](uint32_t envMode) {
        Env env;
        env.setEnvMode(envMode);
        return env;
    };
    Env interpolateConstant = combine(Env::ECF_INTERPOLATE, Env::ES_PREVIOUS, Env::ES_PREVIOUS, Env::ES_PREVIOUS);
    // Changes the colour side alone; the alpha side still reads nothing but the previous colour.
    interpolateConstant.setRGBSource(2, Env::ES_CONSTANT);
    Env alphaOnlyTexture = combine(Env::ECF_REPLACE, Env::ES_PREVIOUS, Env::ES_PREVIOUS, Env::ES_PREVIOUS);
    alphaOnlyTexture.setAlphaSource(0, Env::ES_TEXTURE);

    // The two booleans are the flags expected once all setters have run. Several cases place a
    // source where the function does not read it, to show that the flags follow the arguments in
    // use and not all that are stored.
    const struct {
        const char* name;
        Env env;
        bool texture;
        bool constant;
    } cases[] = {
        {"modulate", mode(Env::EM_MODULATE), true, false},
        {"replace", mode(Env::EM_REPLACE), true, false},
        {"decal", mode(Env::EM_DECAL), true, false},
        {"add", mode(Env::EM_ADD), true, false},
        {"blend", mode(Env::EM_BLEND), true, true},
        {"combine with the default word", mode(Env::EM_COMBINE), true, false},
        {"interpolate reading the constant third", interpolateConstant, false, true},
        {"previous and primary colour only",
         combine(Env::ECF_INTERPOLATE, Env::ES_PREVIOUS, Env::ES_PRIMARY_COLOR, Env::ES_PREVIOUS), false, false},
        {"replace reads only its first argument",
         combine(Env::ECF_REPLACE, Env::ES_CONSTANT, Env::ES_TEXTURE, Env::ES_TEXTURE), false, true},
        {"modulate ignores its third argument",
         combine(Env::ECF_MODULATE, Env::ES_PREVIOUS, Env::ES_TEXTURE, Env::ES_CONSTANT), true, false},
        {"dot3 reads two arguments", combine(Env::ECF_DOT3_RGB, Env::ES_CONSTANT, Env::ES_TEXTURE, 0), true, true},
        {"function 7 only samples", combine(7, Env::ES_CONSTANT, Env::ES_CONSTANT, Env::ES_CONSTANT), true, false},
        {"alpha side alone", alphaOnlyTexture, true, false},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(test.env.hasTexture(), test.texture) << test.name;
        EXPECT_EQ(test.env.hasConstantColor(), test.constant) << test.name;
    }

    // Operands never count.
    Env operands = mode(Env::EM_COMBINE);
    const uint32_t before = operands.combiner;
    // Changes the same word that holds the flags, so only the two flag bits are compared.
    operands.setRGBOperand(0, Env::EO_ONE_MINUS_SOURCE_ALPHA);
    EXPECT_EQ(operands.combiner & (Env::kTextureFlag | Env::kConstantColorFlag),
              before & (Env::kTextureFlag | Env::kConstantColorFlag));
}

// Sets neighbouring fields in one state, so a setter that wrote outside its own bits would spoil
// the expected word.
TEST(FixedGLShaderState, VertexFieldsSitInTheirBits) {
    Vertex state;
    state.setColorMaterialEnable(true);
    state.setShadeModel(Vertex::ESM_SMOOTH);
    state.setLightCount(3);
    state.setFogMode(Vertex::EFM_EXP2);
    state.setFogHint(Vertex::EH_NICEST);
    state.setTexGen(1, Vertex::ETGM_SPHERE_MAP);
    state.setTexGen(3, Vertex::ETGM_SIMPLE_SPHERE_MAP);
    state.setTexGen(5, Vertex::ETGM_SPHERE_MAP); // no field
    state.setColorGen(Vertex::ECGM_CONSTANT);
    // 1 | smooth 4 | 3 lights << 4 | fog 3 << 12 | hint 1 << 14 | 2 << 19 | 1 << 25 | 7 << 28
    EXPECT_EQ(state.bits, 0x72107035u);
    EXPECT_EQ(state.getTexGen(1), Vertex::ETGM_SPHERE_MAP);
    // A unit without a field reads as none, and setting it above left the word unchanged.
    EXPECT_EQ(state.getTexGen(5), Vertex::ETGM_NONE);
    state.setLightCount(300);
    // The count has eight bits, and 300 - 256 = 44. The rest must not run over into the fog bits
    // above.
    EXPECT_EQ(state.getLightCount(), 44u);
    EXPECT_EQ(state.bits >> 31, 0u);
}

// The record's bytes as scene databases store them: little-endian words, unit 0 first, control word last.
std::vector<unsigned char> defaultFragmentBytes() {
    // Four little-endian words: mode 0, the default combiner 0x5862A000, and the two scales, where
    // 00 00 80 3F is 1.0f.
    const unsigned char unit[16] = {0, 0, 0, 0, 0x00, 0xA0, 0x62, 0x58, 0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F};
    std::vector<unsigned char> bytes;
    for (int u = 0; u < 8; ++u) {
        bytes.insert(bytes.end(), unit, unit + 16);
    }
    // The control word starts at byte 8 * 16 = 128, so the whole record has 132 bytes.
    bytes.insert(bytes.end(), 4, 0);
    return bytes;
}

// Computes the expected hash apart from the class, going over the bytes in memory order. The bytes
// 1, 2 give 1 * 13 + 2 = 15; larger results wrap at 32 bits, which is well defined for unsigned
// numbers.
uint32_t hashOf(const std::vector<unsigned char>& bytes) {
    uint32_t hash = 0;
    for (const unsigned char byte : bytes) {
        hash = hash * 13u + byte;
    }
    return hash;
}

TEST(FixedGLShaderState, TheFragmentRecordHasTheStoredLayoutAndHashesItsBytes) {
    SFixedGLShaderFragmentState state;
    std::vector<unsigned char> bytes = defaultFragmentBytes();
    // Fatal, as the comparison below reads this many bytes from both sides. Equal sizes also show
    // that the record has no padding, whose undefined bytes would make the hash unreliable.
    ASSERT_EQ(bytes.size(), sizeof state);
    EXPECT_EQ(std::memcmp(&state, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(state.getHash(), hashOf(bytes));

    state.setAlphaTestEnable(true);
    state.setAlphaFunc(ECF_GREATER);
    state.setActiveUnitCount(2);
    state.setClipPlaneEnable(5, true);
    state.setPointSpriteCoord(7, true);
    // 1 | 4 << 1 | 2 << 4 | 1 << 12 | 1 << 20
    EXPECT_EQ(state.control, 0x00101029u);
    // The low three bytes of 0x00101029, lowest first. The fourth is 0 and already right.
    bytes[128] = 0x29;
    bytes[129] = 0x10;
    bytes[130] = 0x10;
    EXPECT_EQ(state.getHash(), hashOf(bytes));

    // A scale alone makes another record, and here another hash.
    SFixedGLShaderFragmentState scaled;
    // Only a float changes here, so both the comparison and the hash have to take in the scales
    // and not just the packed words.
    scaled.units[3].rgbScale = 2.0f;
    EXPECT_FALSE(scaled == SFixedGLShaderFragmentState());
    EXPECT_NE(scaled.getHash(), SFixedGLShaderFragmentState().getHash());
}

TEST(FixedGLShaderState, TheVertexDumpWritesItsKeysInOrderAndReadsThemBack) {
    Vertex state;
    state.setNormalizeEnable(true);
    state.setLightModelTwoSideEnable(true);
    state.setLightCount(5);
    state.setFogMode(Vertex::EFM_LINEAR);
    state.setFogHint(Vertex::EH_DONT_CARE);
    state.setTexGen(2, Vertex::ETGM_SIMPLE_SPHERE_MAP);
    state.setColorGen(Vertex::ECGM_CONSTANT);

    Ptr<io::CAttributes> dump(new io::CAttributes());
    state.serializeAttributes(dump.get());
    // The eight texture generation modes are missing here because they go into a group of their
    // own, opened below.
    EXPECT_EQ(namesOf(*dump),
              (std::vector<std::string>{"ColorMaterialEnable", "NormalizeEnable", "ShadeModel",
                                        "LightModelTwoSideEnable", "LightCount", "FogMode", "FogHint", "ColorGen"}));
    EXPECT_STREQ(dump->getEnum("ShadeModel"), "Flat");
    EXPECT_STREQ(dump->getEnum("FogHint"), "Don't Care");
    // Names are looked up in the open group from here on. It has to be closed again before the
    // state is read back, as the other keys lie one level up.
    dump->openGroup("TexGen");
    EXPECT_EQ(namesOf(*dump), (std::vector<std::string>{"TexCoord0", "TexCoord1", "TexCoord2", "TexCoord3", "TexCoord4",
                                                        "TexCoord5", "TexCoord6", "TexCoord7"}));
    // All eight units are written, also those for which the state has no field; these appear as
    // "None".
    EXPECT_STREQ(dump->getEnum("TexCoord2"), "Simple Sphere Map");
    EXPECT_STREQ(dump->getEnum("TexCoord7"), "None");
    // Units without a field read nothing.
    dump->setEnum("TexCoord6", "Sphere Map", getTexGenModeNames());
    dump->closeGroup();

    Vertex read;
    read.deserializeAttributes(dump.get());
    // The constant colour mode has no name: it comes back as all ones, which is the mode itself.
    EXPECT_EQ(read.bits, state.bits);

    dump->setInt("LightCount", 300);
    // Not one of the shade model names, so it reads as all ones; in a field of one bit that is 1,
    // the value of smooth.
    dump->setEnum("ShadeModel", "Gouraud", getShadeModelNames());
    read.deserializeAttributes(dump.get());
    EXPECT_EQ(read.getLightCount(), 44u);
    EXPECT_EQ(read.getShadeModel(), 1u);

    // Absent entries: booleans and integers 0, enumerations all ones.
    Ptr<io::CAttributes> empty(new io::CAttributes());
    read.deserializeAttributes(empty.get());
    // Read into a state that was already filled, so the old values must be overwritten. The word
    // has ones in the shade model (4), fog mode and hint (0xF000), the four texture generation
    // fields (0x0FFF0000) and the colour mode (0x70000000); the light count is back to 0.
    EXPECT_EQ(read.bits, 0x7000F004u | 0x0FFF0000u);
}

TEST(FixedGLShaderState, TheFragmentDumpWritesEveryUnitAndReadsItBack) {
    SFixedGLShaderFragmentState state;
    state.setActiveUnitCount(7);
    state.setAlphaTestEnable(true);
    state.setAlphaFunc(ECF_LESS_OR_EQUAL);
    state.setClipPlaneEnable(1, true);
    state.setPointSpriteCoord(2, true);
    // Unit 1 gets a value other than the default in several kinds of field, and unit 6 a mode that
    // reads the constant colour, so a mix-up of units or fields would show after reading back.
    state.units[1].setEnvMode(Env::EM_COMBINE);
    state.units[1].setRGBMode(Env::ECF_INTERPOLATE);
    state.units[1].setAlphaOperand(2, Env::EO_ONE_MINUS_SOURCE_ALPHA);
    state.units[1].setRGBSource(2, Env::ES_PRIMARY_COLOR);
    state.units[1].rgbScale = 4.0f;
    state.units[6].setEnvMode(Env::EM_BLEND);

    Ptr<io::CAttributes> dump(new io::CAttributes());
    state.serializeAttributes(dump.get());
    // One group per texture unit, whether it is active or not; the active count here is 7.
    EXPECT_EQ(dump->getGroupCount(), 8);
    // The nine entries outside the groups. The point-sprite flags have no key among them.
    std::vector<std::string> controls = {"AlphaTestEnable", "AlphaFunc", "ActiveUnitCount"};
    for (int p = 0; p < 6; ++p) {
        controls.push_back("ClipPlaneEnable" + std::to_string(p));
    }
    EXPECT_EQ(namesOf(*dump), controls);
    EXPECT_STREQ(dump->getEnum("AlphaFunc"), "Less or Equal");

    dump->openGroup("TexEnv1");
    EXPECT_EQ(namesOf(*dump), (std::vector<std::string>{"EnvMode", "RGBScale", "AlphaScale", "RGBMode", "AlphaMode"}));
    EXPECT_STREQ(dump->getEnum("EnvMode"), "Combine");
    EXPECT_STREQ(dump->getEnum("RGBMode"), "Interpolate");
    EXPECT_EQ(dump->getFloat("RGBScale"), 4.0f);
    // The three combiner arguments are groups inside the unit's group, so two closeGroup calls are
    // needed to get back to the top.
    dump->openGroup("CombinerState2");
    EXPECT_EQ(namesOf(*dump), (std::vector<std::string>{"RGBOperand", "AlphaOperand", "RGBSource", "AlphaSource"}));
    EXPECT_STREQ(dump->getEnum("AlphaOperand"), "1 - Source Alpha");
    EXPECT_STREQ(dump->getEnum("RGBSource"), "Primary Color");
    dump->closeGroup();
    dump->closeGroup();

    SFixedGLShaderFragmentState read;
    // Set before reading to show that this flag survives, while the one set in the source state
    // does not come across.
    read.setPointSpriteCoord(5, true);
    read.deserializeAttributes(dump.get());
    // Everything but the point-sprite flags, which are not dumped and stay as they were.
    SFixedGLShaderFragmentState expected = state;
    expected.setPointSpriteCoord(2, false);
    expected.setPointSpriteCoord(5, true);
    EXPECT_TRUE(read == expected);
    // The dump has no key for the flags, so reading has to work them out again from the mode.
    EXPECT_TRUE(read.units[6].hasConstantColor());

    // An absent mode reads as the whole index -1, which no mode table serves.
    dump->openGroup("TexEnv0");
    dump->setString("EnvMode", nullptr);
    dump->closeGroup();
    read.deserializeAttributes(dump.get());
    EXPECT_EQ(read.units[0].envMode, 0xFFFFFFFFu);
    // Even with a mode outside the table the unit still counts as one that samples its texture.
    EXPECT_TRUE(read.units[0].hasTexture());
}

} // namespace

namespace {

// Interning means that equal states share one stored record, so later code can compare or name
// states by address. That works only if records stay in place while the sets grow.
TEST(FixedGLShaderState, EqualStatesInternToOneRecordThatNeverMoves) {
    using namespace vantor::video;
    SFixedGLShaderStateSets sets;
    SFixedGLShaderVertexState lit;
    lit.setLightCount(2);
    SFixedGLShaderFragmentState textured;
    textured.setActiveUnitCount(1);
    // References into the sets, not copies: the checks after the loop depend on their addresses.
    const SFixedGLShaderVertexState& vertex = sets.intern(lit);
    const SFixedGLShaderFragmentState& fragment = sets.intern(textured);
    EXPECT_EQ(vertex, lit);
    EXPECT_EQ(fragment, textured);

    // Many more states, among them ones that differ only in a scale: the first records stay where they are.
    for (uint32_t i = 0; i < 200; ++i) {
        SFixedGLShaderVertexState other;
        other.setLightCount(i);
        sets.intern(other);
        SFixedGLShaderFragmentState scaled = textured;
        scaled.units[0].rgbScale = 1.0f + static_cast<float>(i);
        sets.intern(scaled);
    }
    EXPECT_EQ(&sets.intern(lit), &vertex);
    EXPECT_EQ(&sets.intern(textured), &fragment);
    // The counts 0 to 199 include the 2 interned at the start, so that state must not be stored
    // again.
    EXPECT_EQ(sets.vertexStates.size(), 200u);
    EXPECT_EQ(sets.fragmentStates.size(), 200u); // scale 1 is the textured state itself
    SFixedGLShaderFragmentState doubled = textured;
    doubled.units[0].rgbScale = 2.0f;
    // This scale was interned in the loop at i = 1; it has to lead to that record and not to the
    // unscaled one.
    EXPECT_NE(&sets.intern(doubled), &fragment);

    const std::string name = SFixedGLShaderStateSets::makeShaderName(vertex, fragment);
    char expected[48];
    // The name is made of the two addresses in hexadecimal, joined by an underscore. It therefore
    // identifies a pair of states only as long as the records stay where they are, and only for
    // this one set.
    std::snprintf(expected, sizeof expected, "%lx_%lx", reinterpret_cast<unsigned long>(&vertex),
                  reinterpret_cast<unsigned long>(&fragment));
    EXPECT_EQ(name, expected);
    // The same vertex record with another fragment record has to give another name.
    EXPECT_NE(SFixedGLShaderStateSets::makeShaderName(vertex, sets.intern(doubled)), name);
}

} // namespace
