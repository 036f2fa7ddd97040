// Material renderers built from effect records: technique variants and effect lists, on the null profile (whose
// shaders are empty, so only the renderer's shape is checked); and materials whose values name a scene's light.
#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/bdae/CBdaeWriter.h"
#include "tools/bdae/MeshDatabase.h"
#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/createMaterialRendererForProfile.h"
#include "vantor/video/CLight.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/CNullDriver.h"

#include <string>
#include <vector>

namespace {

using namespace vantor::collada;
using vantor::Ptr;
using W = tools::CBdaeWriter;
using Profile = TEffectProfile<SEffectPassGLES>;

struct STechniqueDescription {
    const char* name;
    // Just the count matters: addEffect adds a table of this many pass records and sets none of
    // their fields, so the tests tell techniques apart by their number of passes.
    int32_t passes;
};

// An effect whose fixed-function section holds the techniques; with variant rows, a map of one renderer
// technique "main" whose rows pick the effect technique per variant.
void addEffect(W& writer, W::TRecord<SEffect> effect, const char* id,
               const std::vector<STechniqueDescription>& techniques, const std::vector<const char*>& variants = {},
               const std::string& rows = {}) {
    writer.set(effect, SEffect::id, id);
    writer.set(effect, SEffect::name, id);
    // The profile lies inside the effect record, so it is reached with inlined and written in
    // place. The technique and pass tables are separate blocks that have to be linked to their
    // owner with set.
    const auto profile = writer.inlined(effect, SEffect::fixedFunctionProfile);
    const auto table = writer.addTable<Profile::Technique>(static_cast<int32_t>(techniques.size()));
    // The order of the list gives each technique its index in the table, and those indices are
    // what the bytes of the variant rows refer to.
    for (std::size_t i = 0; i < techniques.size(); ++i) {
        const auto technique = table[static_cast<int32_t>(i)];
        writer.set(technique, Profile::Technique::name, techniques[i].name);
        writer.set(technique, Profile::Technique::passes, writer.addTable<SEffectPassGLES>(techniques[i].passes));
    }
    writer.set(profile, Profile::techniques, table);
    // Returning here leaves mapPresent and both name tables unset. Such an effect has no map, and
    // its renderer shows the effect's own technique names, as the test of joined lists expects.
    if (variants.empty()) {
        return;
    }
    const auto block = writer.inlined(profile, Profile::variants);
    // The position of a name in this table is its variant number, which in turn selects the row to
    // read.
    const auto names = writer.addTable<SStringEntry>(static_cast<int32_t>(variants.size()));
    for (std::size_t i = 0; i < variants.size(); ++i) {
        writer.set(names[static_cast<int32_t>(i)], SStringEntry::text, variants[i]);
    }
    const auto mapNames = writer.addTable<SStringEntry>(1);
    writer.set(mapNames[0], SStringEntry::text, "main");
    writer.set(block, SEffectTechniqueVariants::variantNames, names);
    writer.set(block, SEffectTechniqueVariants::techniqueNames, mapNames);
    writer.set(block, SEffectTechniqueVariants::mapPresent, 1);
    // The map has one technique, so a row is a single byte and the byte at position v belongs to
    // variant v. With the variants "HighEnd", "LowEnd" and the bytes 0, 1, "LowEnd" is variant 1,
    // its byte is 1, and "main" becomes effect technique 1.
    writer.set(block, SEffectTechniqueVariants::rows, writer.addBytes(rows));
}

class EffectConstructionTest : public tests::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        driver = new vantor::video::CNullDriver(nullptr, {64, 64});
    }
    void TearDown() override {
        // The driver is released before the base fixture is torn down, the reverse of the order in
        // SetUp.
        driver = nullptr;
        DatabaseTest::TearDown();
    }

    // The renderer of the effects (in list order) of the file written by the writer.
    Ptr<vantor::video::CMaterialRenderer> build(const W& writer, const std::vector<const char*>& effects) {
        // The effects make the round trip through a real file: written, loaded and looked up by
        // id. The database and the list are locals, so the tests examine the returned renderer
        // after both are gone.
        WriteData("effects.bdae", writer.write());
        const CColladaDatabase database(Load("effects.bdae"));
        SEffectList list;
        for (const char* effect : effects) {
            list.entries.push_back({database, database.findEffect(effect)});
        }
        // The name "built" is the one that turns up in the log message expected by the
        // invalid-technique test.
        return createMaterialRendererForProfile<SProfileNullTraits>(database, driver.get(), "built", list, nullptr,
                                                                    *CColladaFactory::getDefault());
    }

    // Shared by build, which creates renderers on it, and by the tests, which reach its material
    // renderer manager to remove them again.
    Ptr<vantor::video::CNullDriver> driver;
};

TEST_F(EffectConstructionTest, TheLowEndVariantPicksItsRowOfTheTechniqueMap) {
    struct Case {
        std::vector<const char*> variants;
        // One byte per variant. The values are built with an explicit length of 2 because a zero
        // byte would end a plain C string: "\x00\x01" without the length would give an empty
        // string.
        std::string rows;
        int expectedPasses;
    };
    // Technique 0 has one pass, technique 1 two; the map's one technique "main" takes the row's technique.
    const Case cases[] = {
        {{"HighEnd", "LowEnd"}, std::string("\x00\x01", 2), 2},
        {{"LowEnd", "HighEnd"}, std::string("\x00\x01", 2), 1},
        {{"HighEnd", "Tablet"}, std::string("\x01\x00", 2), 2}, // no "LowEnd": row 0
    };
    // In the first case "LowEnd" is variant 1 and byte 1 holds 1, so technique "two" gives 2
    // passes. In the second it is variant 0 and byte 0 holds 0, so technique "one" gives 1 pass.
    for (const Case& test : cases) {
        W writer;
        const auto effects = writer.addTable<SEffect>(1);
        addEffect(writer, effects[0], "fx", {{"one", 1}, {"two", 2}}, test.variants, test.rows);
        writer.set(writer.root(), SResRoot::effects, effects);
        const Ptr<vantor::video::CMaterialRenderer> renderer = build(writer, {"fx"});
        ASSERT_NE(renderer, nullptr);
        // The effect has two techniques, but a renderer built through the map shows the map's
        // techniques, of which there is one.
        ASSERT_EQ(renderer->getTechniqueCount(), 1);
        EXPECT_STREQ(renderer->getTechnique(0).name.c_str(), "main");
        EXPECT_EQ(renderer->getTechnique(0).passCount, test.expectedPasses) << test.variants[0];
        // All rounds use the same driver and the same renderer name, so this round's renderer is
        // taken out of the manager before the next one is built.
        driver->getMaterialRendererManager()->removeMaterialRenderer(renderer->getID(), true);
    }
}

// Both effects lack a variant block, so their own technique names meet in the one renderer. Four
// techniques go in and three come out, because "shared" occurs in both.
TEST_F(EffectConstructionTest, EffectsOfAListJoinTheirTechniquesByName) {
    W writer;
    const auto effects = writer.addTable<SEffect>(2);
    addEffect(writer, effects[0], "first", {{"shared", 1}, {"own", 1}});
    addEffect(writer, effects[1], "second", {{"shared", 3}, {"extra", 2}});
    writer.set(writer.root(), SResRoot::effects, effects);
    const Ptr<vantor::video::CMaterialRenderer> renderer = build(writer, {"first", "second"});
    ASSERT_NE(renderer, nullptr);
    // The pass counts 1 and 3 of the two "shared" techniques differ on purpose: the count shows
    // which effect supplied the one that was kept.
    ASSERT_EQ(renderer->getTechniqueCount(), 3);
    // The shared technique comes from the first effect.
    EXPECT_EQ(renderer->getTechnique(renderer->getTechniqueID("shared")).passCount, 1);
    // Techniques are looked up by name, so the test does not depend on the order in which the
    // joined list holds them.
    EXPECT_EQ(renderer->getTechnique(renderer->getTechniqueID("extra")).passCount, 2);
}

// "LowEnd" is variant 1 and its byte is 7, while the effect has just the techniques 0 and 1. The
// valid byte 0 of "HighEnd" is not used in its place.
TEST_F(EffectConstructionTest, ARowNamingNoTechniqueLeavesOnlyTheInvalidTechnique) {
    W writer;
    const auto effects = writer.addTable<SEffect>(1);
    addEffect(writer, effects[0], "fx", {{"one", 1}, {"two", 2}}, {"HighEnd", "LowEnd"}, std::string("\x00\x07", 2));
    writer.set(writer.root(), SResRoot::effects, effects);
    const Ptr<vantor::video::CMaterialRenderer> renderer = build(writer, {"fx"});
    // A failed mapping still yields a renderer, not null: it holds a single placeholder technique,
    // and the log tells why.
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->getTechniqueCount(), 1);
    EXPECT_STREQ(renderer->getTechnique(0).name.c_str(), "**invalid**");
    EXPECT_TRUE(Logged("finalizing renderer built: empty technique list", 3));
}

// Renderers with a colour and two light elements, whatever the effect; the material record's values are applied
// by the factory's own material building.
class LightRendererFactory : public CColladaFactory {
public:
    Ptr<vantor::video::CMaterialRenderer> createMaterialRenderer(const CColladaDatabase&, vantor::video::IVideoDriver*,
                                                                 TResRef<SEffect>, const char*, const char*,
                                                                 CRootSceneNode*) override {
        using vantor::video::SShaderParameterDef;
        // The position in this list is the parameter's index: "diffuseColor" is 0 and "lights" is
        // 1. The test below passes that 1 to getParameterLight, together with an element index of
        // 0 or 1.
        return Ptr<vantor::video::CMaterialRenderer>(new vantor::video::CMaterialRenderer(
            "lit",
            {SShaderParameterDef("diffuseColor", vantor::video::ESPS_NONE, vantor::video::ESPVT_FLOAT4, 1, 0xFFFFFFFF),
             SShaderParameterDef("lights", vantor::video::ESPS_LIGHT, vantor::video::ESPVT_LIGHT, 2, 0xFFFFFFFF)}));
    }
};

TEST_F(EffectConstructionTest, AMaterialNamingALightIsBoundToItWhenTheSceneIsBuilt) {
    tools::SMeshDatabaseSource source;
    source.meshes = {tools::MakeGridMesh("quad", 1, 2.0f)};
    // The lone "#" ends the list: the second element stays unbound.
    source.materials = {{"hull", {1, 1, 1, 1}, {"#lamp", "#"}}};
    // The light's id has no "#"; the material refers to it as "#lamp".
    source.lights = {{"lamp"}};
    tools::SNodeSource ship;
    ship.id = "ship";
    // Mesh, material and light are given as indices into the source's own lists, so 0 stands for
    // "quad", "hull" and "lamp" respectively.
    ship.mesh = 0;
    ship.materials = {0};
    tools::SNodeSource lamp;
    lamp.id = "lamp";
    lamp.light = 0;
    source.nodes = {ship, lamp};
    WriteData("lit.bdae", tools::WriteMeshDatabase(source));
    LightRendererFactory factory;
    // The database is handed the address of the factory, so the factory is declared first and is
    // destroyed last.
    CColladaDatabase database("lit.bdae", &factory);
    const Ptr<CRootSceneNode> root = database.constructScene(driver.get());
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getMaterialCount(), 1u);
    const Ptr<vantor::video::CMaterial> material = root->getMaterial(0);
    const Ptr<vantor::scene::CLightSceneNode> light = root->findLight("lamp");
    ASSERT_NE(light, nullptr);
    Ptr<vantor::video::CLight> bound;
    ASSERT_TRUE(material->getParameterLight(1, 0, bound));
    EXPECT_EQ(bound, light->getLight());
    // bound still holds the lamp from the call above. Finding it null shows that the getter
    // succeeds for an unbound element and overwrites its output instead of leaving the old light
    // there.
    ASSERT_TRUE(material->getParameterLight(1, 1, bound));
    EXPECT_EQ(bound, nullptr);
    EXPECT_EQ(material->getOwner(), root.get());
    // The scene's instance is reused for the same record.
    EXPECT_EQ(factory.createMaterial(database, driver.get(), database.findMaterial("hull"), root.get()), material);
}

} // namespace
