// The effect records read from a file laid out by hand, field by field at the byte offsets of the format: an
// effect with a fixed-function and a programmable section, their techniques, passes (224 and 116 bytes),
// render-state blocks, bindings, parameters and technique variants.
#include "vantor/collada/CResFile.h"
#include "vantor/collada/createMaterialRendererForProfile.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/video/detail/renderpass/SRenderState.h"

#include "tests/vantor/collada/HandLaidFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vantor::collada;
using vantor::Ptr;

using tests::FloatBits;

// One effect "fx": the fixed-function section (offset 8) with technique "ff", one 224-byte pass and a parameter,
// and a variant block of variants "H", "L" and one mapped technique; the programmable section (offset 56) with
// technique "sh" and one 116-byte pass naming its programs and options.
std::string EffectFile() {
    // Blocks are placed one after another and linked by offset. Fields that are not written are
    // expected to read as zero, which the test uses when it finds no parameters in the
    // programmable section.
    tests::HandLaidFile f;
    const uint32_t root = f.place(200);
    f.pointer(root + 0, f.text("0,0,0,844"));
    const uint32_t effect = f.place(260);
    // A table is stored as a count followed by a pointer to its first record. The same pair recurs
    // for techniques, passes, bindings, parameters and names.
    f.word(root + 112, 1);
    f.pointer(root + 116, effect);
    f.pointer(effect + 0, f.text("fx"));
    // The name differs from the id "fx", so that swapping the two fields would show.
    f.pointer(effect + 4, f.text("Effect"));

    // Fixed-function section.
    const uint32_t technique = f.place(12);
    // Offsets here are from the start of the effect, and the section starts at 8. Its techniques
    // are therefore at section offset 0, its parameters at 8 (effect + 16) and its variant block
    // at 24 (effect + 32).
    f.word(effect + 8, 1);
    f.pointer(effect + 12, technique);
    f.pointer(technique + 0, f.text("ff"));
    const uint32_t pass = f.place(224);
    // A technique takes 12 bytes: its name, the pass count and the pointer to the passes.
    f.word(technique + 4, 1);
    f.pointer(technique + 8, pass);
    f.word(pass + 4, 0x00010003u);   // vertex-state word
    f.word(pass + 8, 5);             // fragment state: unit 0 environment mode ...
    // The fragment state starts at pass + 8, so this word is 128 bytes into it. The test reads
    // byte 128 from the start of the field to show that the block has its full length, with the
    // render states following at 140.
    f.word(pass + 136, 0x11u);       // ... and its last word, the control word
    f.word(pass + 140, 0xFF000101u); // render-state block: words 0, 2, 3, 4, 5, floats from 40
    f.word(pass + 148, 0x1C0F00u);
    f.word(pass + 152, 0x1C2B007u);
    f.word(pass + 156, 1);
    f.word(pass + 160, 0x80402010u);
    f.word(pass + 180, FloatBits(1.0f));
    // The floats start at 140 + 40 = 180, so 196 is float (196 - 180) / 4 = 4, the one the test
    // reads back as values[4].
    f.word(pass + 196, FloatBits(0.25f));
    const uint32_t binding = f.place(16);
    f.word(pass + 216, 1);
    f.pointer(pass + 220, binding);
    // A binding takes 16 bytes: semantic at 0, symbol at 4, kind and stage as single bytes at 8
    // and 9, occurrence at 10. The last word depends on the kind: a parameter index here, a
    // pointer to a name for the global parameter further down.
    f.half(binding + 0, 2); // semantic "Texture"
    f.byte(binding + 8, 0);
    f.byte(binding + 9, 1);
    f.half(binding + 10, 3);
    f.word(binding + 12, 0); // effect parameter 0
    const uint32_t parameter = f.place(24);
    f.word(effect + 16, 1);
    f.pointer(effect + 20, parameter);
    f.pointer(parameter + 0, f.text("tint"));
    f.word(parameter + 4, 7); // "float4"
    f.word(parameter + 8, 5);
    f.word(parameter + 12, 1);
    // The dimensions are a separate array whose length is the 1 stored at parameter + 12.
    const uint32_t dimensions = f.place(4);
    f.word(dimensions, 1);
    f.pointer(parameter + 16, dimensions);
    const uint32_t values = f.place(16);
    // Of the four floats just the last is set, so reading 0.5 at byte 12 proves that the values
    // are addressed by their byte offset.
    f.word(values + 12, FloatBits(0.5f));
    f.pointer(parameter + 20, values);
    // Variant block at section offset 24.
    const uint32_t variantNames = f.place(8);
    f.pointer(variantNames + 0, f.text("H"));
    f.pointer(variantNames + 4, f.text("L"));
    f.word(effect + 32, 2);
    f.pointer(effect + 36, variantNames);
    const uint32_t mapNames = f.place(4);
    f.pointer(mapNames, f.text("main"));
    f.word(effect + 40, 1);
    f.pointer(effect + 44, mapNames);
    f.word(effect + 48, 1);
    const uint32_t rows = f.place(4);
    // Two variants and one mapped technique make two row bytes. Byte 1 is the row of "L"; the 7 is
    // a marker to be read back, as no renderer is built from this file.
    f.byte(rows + 1, 7);
    f.pointer(effect + 52, rows);

    // Programmable section.
    const uint32_t technique2 = f.place(12);
    // The programmable section starts at 56, 48 bytes after the fixed-function one, and begins
    // with the same technique table.
    f.word(effect + 56, 1);
    f.pointer(effect + 60, technique2);
    f.pointer(technique2 + 0, f.text("sh"));
    const uint32_t pass2 = f.place(116);
    f.word(technique2 + 4, 1);
    f.pointer(technique2 + 8, pass2);
    // Program names are at 4 and 16, their option texts at 12 and 24. All four texts differ, so a
    // mix-up of vertex and fragment fields would show.
    f.pointer(pass2 + 4, f.text("a.vert"));
    f.pointer(pass2 + 12, f.text("#define A\n"));
    f.pointer(pass2 + 16, f.text("b.frag"));
    f.pointer(pass2 + 24, f.text("#define B\n"));
    // The render-state block starts at 28 in this pass, and its floats again 40 bytes later, at
    // 68.
    f.word(pass2 + 28, 0xFF000101u);
    f.word(pass2 + 68, FloatBits(1.0f));
    const uint32_t binding2 = f.place(16);
    f.word(pass2 + 108, 1);
    f.pointer(pass2 + 112, binding2);
    f.pointer(binding2 + 4, f.text("Light0"));
    f.byte(binding2 + 8, 1);                 // a global parameter ...
    f.pointer(binding2 + 12, f.text("sun")); // ... of this name
    return f.write(root);
}

TEST(EffectRecordBytesTest, AnEffectLaidOutByHandReadsFieldByField) {
    const std::string bytes = EffectFile();
    // The file is made over the data of bytes, which is declared first and so outlives both the
    // file and the loaded image.
    const Ptr<vantor::io::IReadFile> file =
        vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "effect.bdae", false);
    const Ptr<CResFile> loaded(new CResFile("effect.bdae", file.get(), false));
    // Stops the test here with the loader's reason, since none of the records below could be read
    // from a file that failed to load.
    ASSERT_TRUE(loaded->isLoaded()) << describeResImageError(loaded->getLoadError());
    const TResTableRef<SEffect> effects = loaded->getRoot().get(SResRoot::effects);
    ASSERT_EQ(effects.size(), 1);
    const TResRef<SEffect> effect = effects[0];
    EXPECT_STREQ(effect.get(SEffect::id), "fx");
    EXPECT_STREQ(effect.get(SEffect::name), "Effect");

    using Fixed = TEffectProfile<SEffectPassGLES>;
    const TResRef<Fixed> fixed = SProfileGLESTraits::getProfile(effect);
    ASSERT_EQ(fixed.get(Fixed::techniques).size(), 1);
    const TResRef<Fixed::Technique> technique = fixed.get(Fixed::techniques)[0];
    EXPECT_STREQ(technique.get(Fixed::Technique::name), "ff");
    ASSERT_EQ(technique.get(Fixed::Technique::passes).size(), 1);
    const TResRef<SEffectPassGLES> pass = technique.get(Fixed::Technique::passes)[0];
    EXPECT_EQ(pass.get(SEffectPassGLES::vertexState), 0x00010003u);
    EXPECT_EQ(pass.get(SEffectPassGLES::fragmentState), 5u);
    // The field is declared as the first word of the state, so the rest of the block is reached
    // through its address.
    EXPECT_EQ(pass.addressOf(SEffectPassGLES::fragmentState)[128], 0x11) << "the control word ends the block";
    // The render-state block as the engine's render state: the pink pass's description words give its state.
    const vantor::video::detail::renderpass::SRenderState state =
        convertRenderStatesGLES(pass.get(SEffectPassGLES::renderStates));
    EXPECT_EQ(state.words[0], 0xFF000101u);
    // Words 1 and 2 are computed: neither value stands in the record, whose description words are
    // 0x1C0F00, 0x1C2B007 and 1. Words 0 and 3 come over unchanged from record words 0 and 5.
    EXPECT_EQ(state.words[1], 0xC2800EC0u);
    EXPECT_EQ(state.words[2], 0x40u);
    EXPECT_EQ(state.words[3], 0x80402010u);
    EXPECT_EQ(state.values[0], 1.0f);
    EXPECT_EQ(state.values[4], 0.25f);
    const TResTableRef<SEffectBinding> bindings = pass.get(SEffectPassGLES::bindings);
    ASSERT_EQ(bindings.size(), 1);
    EXPECT_EQ(bindings[0].get(SEffectBinding::semantic), 2);
    EXPECT_EQ(bindings[0].get(SEffectBinding::kind), 0);
    EXPECT_EQ(bindings[0].get(SEffectBinding::stage), 1);
    EXPECT_EQ(bindings[0].get(SEffectBinding::occurrence), 3);
    EXPECT_EQ(bindings[0].get(SEffectBinding::parameterIndex), 0);

    const TResTableRef<SEffectParameter> parameters = fixed.get(Fixed::parameters);
    ASSERT_EQ(parameters.size(), 1);
    EXPECT_STREQ(parameters[0].get(SEffectParameter::name), "tint");
    EXPECT_EQ(parameters[0].get(SEffectParameter::valueType), 7);
    EXPECT_EQ(parameters[0].get(SEffectParameter::semantic), 5);
    EXPECT_EQ(parameters[0].get(SEffectParameter::dimensionCount), 1);
    EXPECT_EQ(parameters[0].get(SEffectParameter::dimensions).get(SInt32Value::value), 1);
    // Steps 12 bytes on from the start of the values and reads that place as a float.
    EXPECT_EQ(parameters[0].get(SEffectParameter::values).advanced(12).as<SFloatValue>().get(SFloatValue::value), 0.5f);

    const TResRef<SEffectTechniqueVariants> variants = fixed.get(Fixed::variants);
    ASSERT_EQ(variants.get(SEffectTechniqueVariants::variantNames).size(), 2);
    EXPECT_STREQ(variants.get(SEffectTechniqueVariants::variantNames)[1].get(SStringEntry::text), "L");
    ASSERT_EQ(variants.get(SEffectTechniqueVariants::techniqueNames).size(), 1);
    EXPECT_STREQ(variants.get(SEffectTechniqueVariants::techniqueNames)[0].get(SStringEntry::text), "main");
    EXPECT_EQ(variants.get(SEffectTechniqueVariants::mapPresent), 1);
    EXPECT_EQ(variants.get(SEffectTechniqueVariants::rows).bytes()[1], 7);

    using Programmable = TEffectProfile<SEffectPassGLES2>;
    const TResRef<Programmable> programmable = SProfileGLES2Traits::getProfile(effect);
    ASSERT_EQ(programmable.get(Programmable::techniques).size(), 1);
    const TResRef<Programmable::Technique> technique2 = programmable.get(Programmable::techniques)[0];
    EXPECT_STREQ(technique2.get(Programmable::Technique::name), "sh");
    ASSERT_EQ(technique2.get(Programmable::Technique::passes).size(), 1);
    const TResRef<SEffectPassGLES2> pass2 = technique2.get(Programmable::Technique::passes)[0];
    EXPECT_STREQ(pass2.get(SEffectPassGLES2::vertexProgram), "a.vert");
    EXPECT_STREQ(pass2.get(SEffectPassGLES2::vertexOptions), "#define A\n");
    EXPECT_STREQ(pass2.get(SEffectPassGLES2::fragmentProgram), "b.frag");
    EXPECT_STREQ(pass2.get(SEffectPassGLES2::fragmentOptions), "#define B\n");
    // The same conversion serves both kinds of pass, because the render-state block has the same
    // layout in each and differs just in where it starts.
    const vantor::video::detail::renderpass::SRenderState state2 =
        convertRenderStatesGLES(pass2.get(SEffectPassGLES2::renderStates));
    EXPECT_EQ(state2.words[0], 0xFF000101u);
    EXPECT_EQ(state2.values[0], 1.0f);
    const TResTableRef<SEffectBinding> bindings2 = pass2.get(SEffectPassGLES2::bindings);
    ASSERT_EQ(bindings2.size(), 1);
    EXPECT_STREQ(bindings2[0].get(SEffectBinding::symbol), "Light0");
    // With this kind the last word of the binding is read as a name, where the fixed-function
    // binding above had an index.
    EXPECT_EQ(bindings2[0].get(SEffectBinding::kind), SEffectBinding::kGlobalKind);
    EXPECT_STREQ(bindings2[0].get(SEffectBinding::globalName), "sun");
    // The parameter count at effect + 64 was left unwritten, so the table is empty. The parameter
    // "tint" of the fixed-function section must not appear here.
    EXPECT_EQ(programmable.get(Programmable::parameters).size(), 0);
}

} // namespace
