/*
 * Checks that a delegating factory passes calls on to the factory it wraps, and pins the answers
 * of the engine's default factory. One helper puts the same questions to whatever factory it is
 * given and turns the answers into text, so default, wrapped, delegating and derived factories can
 * be compared with plain lists of strings. The recording factory supplies the other half: it logs
 * call names, database addresses and arguments, which the tests read once the calls are over.
 * Positions in the answer lists follow the order of questions in the helper, so a change there
 * must be carried into the lists. Node creation is tested apart, with a factory that logs and
 * returns null.
 */
#include "vantor/collada/CDelegatingColladaFactory.h"

#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CResFile.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/particle_system/CForceSceneNode.h"
#include "vantor/scene/CLightSceneNode.h"
#include "vantor/scene/ILODSelector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace vantor::collada;

namespace {

// Answers every operation with a value no default has, and notes each call with the database it was given.
class RecordingColladaFactory : public CColladaFactory {
public:
    bool useImageIdAsTextureName(const CColladaDatabase& database, TResRef<SImage>) override {
        // The comma operator runs the note first and then yields true, so the log entry exists
        // before the caller gets its answer.
        return note("useImageIdAsTextureName", database), true;
    }
    const char* getMaterialRendererName(const CColladaDatabase& database, const char* effectName,
                                        const char* fileName) override {
        note("getMaterialRendererName", database);
        // Keeps the two pointers, not the characters. The helper passes string literals, which
        // live for the whole program, so reading them after the call is valid; a caller with
        // temporary strings would leave these dangling.
        lastTexts = {effectName, fileName};
        return "recorded renderer";
    }
    void configureTexture(const CColladaDatabase& database, vantor::video::ITexture* texture,
                          const uint32_t (&samplerWords)[5]) override {
        note("configureTexture", database);
        lastTexture = texture;
        // Copies the words because the caller's array is a local of the helper and is gone when
        // the test looks at them. The parameter is a reference to an array of exactly five, so
        // source and destination have the same length.
        std::copy(std::begin(samplerWords), std::end(samplerWords), lastSamplerWords.begin());
    }
    void getMeshVertexBufferSettings(SBufferSettings& out, const CColladaDatabase& database, TResRef<SMesh>) override {
        // Assignment binds tighter than the comma, so this notes the call and then fills out.
        // Across the six settings getters the first number runs from 11 to 16 and the last from 1
        // to 6, so a getter forwarded to the wrong neighbour shows up in the answer.
        note("getMeshVertexBufferSettings", database), out = {11, 1, 1};
    }
    void getMeshIndexBufferSettings(SBufferSettings& out, const CColladaDatabase& database, TResRef<SMesh>) override {
        note("getMeshIndexBufferSettings", database), out = {12, 1, 2};
    }
    void getControllerBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                     TResRef<SController>) override {
        note("getControllerBufferSettings", database), out = {13, 1, 3};
    }
    void getModularSkinBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                      TResRef<SController>) override {
        note("getModularSkinBufferSettings", database), out = {14, 1, 4};
    }
    void getParticleSystemBufferSettings(SBufferSettings& out, const CColladaDatabase& database,
                                         TResRef<SParticleSystem>) override {
        note("getParticleSystemBufferSettings", database), out = {15, 1, 5};
    }
    void getParticleSystemBufferSettings2(SBufferSettings& out, const CColladaDatabase& database,
                                          TResRef<SParticleSystem2>) override {
        note("getParticleSystemBufferSettings2", database), out = {16, 1, 6};
    }
    bool shareMeshBuffers(const CColladaDatabase& database, TResRef<SMesh>) override {
        // False because the default factory answers true here; a delegating factory that fell back
        // on the base class would be caught.
        return note("shareMeshBuffers", database), false;
    }
    uint32_t getControllerBufferFlag(const CColladaDatabase& database, TResRef<SController>) override {
        // The four flag getters return 21 to 24, one value each, so that swapped forwarding
        // between them cannot pass.
        return note("getControllerBufferFlag", database), 21;
    }
    uint32_t getModularSkinBufferFlag(const CColladaDatabase& database, TResRef<SController>) override {
        return note("getModularSkinBufferFlag", database), 22;
    }
    uint32_t getParticleSystemBufferFlag(const CColladaDatabase& database, TResRef<SParticleSystem>) override {
        return note("getParticleSystemBufferFlag", database), 23;
    }
    uint32_t getParticleSystemBufferFlag2(const CColladaDatabase& database, TResRef<SParticleSystem2>) override {
        return note("getParticleSystemBufferFlag2", database), 24;
    }
    bool shouldLoadNodeAnimations() override {
        // Writes to the log directly, since there is no database argument to note. After one full
        // round of questions calls therefore holds 15 entries and databases 14.
        calls.emplace_back("shouldLoadNodeAnimations");
        return false;
    }

    // Call names in the order of arrival. Nothing clears it, so a second round of questions
    // appends to the first.
    std::vector<std::string> calls;
    // Addresses only, compared by identity to show that the caller's own database arrived and not
    // a copy.
    std::vector<const CColladaDatabase*> databases;
    // Effect name at index 0, file name at index 1; empty until getMaterialRendererName has been
    // called.
    std::vector<const char*> lastTexts;
    vantor::video::ITexture* lastTexture = nullptr;
    std::array<uint32_t, 5> lastSamplerWords{};

private:
    // Adds one entry to each of the two lists.
    void note(const char* call, const CColladaDatabase& database) {
        calls.emplace_back(call);
        databases.push_back(&database);
    }
};

// Asks every operation of a factory once, in declaration order; the answers as text.
std::vector<std::string> askEveryOperation(CColladaFactory& factory, const CColladaDatabase& database) {
    std::vector<std::string> answers;
    // Joins the three fields with commas: {11, 1, 1} becomes "11,1,1".
    const auto settings = [](const SBufferSettings& s) {
        return std::to_string(s.usage) + "," + std::to_string(s.apply) + "," + std::to_string(s.value);
    };
    // The braces pass an empty record reference, here and below, so a factory questioned by this
    // helper has to answer without reading the record. std::to_string turns the bool into "1" or
    // "0".
    answers.push_back(std::to_string(factory.useImageIdAsTextureName(database, {})));
    answers.emplace_back(factory.getMaterialRendererName(database, "effect", "file.bdae"));
    const uint32_t samplerWords[5] = {1, 2, 3, 4, 5};
    // The address 0x40 holds no texture. It may be passed on, stored and compared, but a
    // configureTexture that dereferences it breaks the helper. The call returns nothing, so it
    // adds no answer: 15 calls give 14 strings.
    factory.configureTexture(database, reinterpret_cast<vantor::video::ITexture*>(0x40), samplerWords);
    // One variable serves all six getters and is not reset between them. A getter that forgot to
    // write would repeat the previous answer, which the recorded values reveal because they all
    // differ.
    SBufferSettings out;
    factory.getMeshVertexBufferSettings(out, database, {});
    answers.push_back(settings(out));
    factory.getMeshIndexBufferSettings(out, database, {});
    answers.push_back(settings(out));
    factory.getControllerBufferSettings(out, database, {});
    answers.push_back(settings(out));
    factory.getModularSkinBufferSettings(out, database, {});
    answers.push_back(settings(out));
    factory.getParticleSystemBufferSettings(out, database, {});
    answers.push_back(settings(out));
    factory.getParticleSystemBufferSettings2(out, database, {});
    answers.push_back(settings(out));
    answers.push_back(std::to_string(factory.shareMeshBuffers(database, {})));
    answers.push_back(std::to_string(factory.getControllerBufferFlag(database, {})));
    answers.push_back(std::to_string(factory.getModularSkinBufferFlag(database, {})));
    answers.push_back(std::to_string(factory.getParticleSystemBufferFlag(database, {})));
    answers.push_back(std::to_string(factory.getParticleSystemBufferFlag2(database, {})));
    answers.push_back(std::to_string(factory.shouldLoadNodeAnimations()));
    return answers;
}

// One string for each answer of askEveryOperation, in its order: index 0 is the image id question,
// 2 to 7 the buffer settings, 8 the mesh sharing, 9 to 12 the flags and 13 the node animations.
const std::vector<std::string> kRecordedAnswers = {
    "1", "recorded renderer", "11,1,1", "12,1,2", "13,1,3", "14,1,4", "15,1,5", "16,1,6", "0", "21", "22", "23", "24",
    "0"};

TEST(CColladaFactory, DefaultsOfTheEngineFactory) {
    // A database without a file is enough, because the questions are answered without looking
    // anything up in it.
    const CColladaDatabase database(vantor::Ptr<CResFile>(nullptr));
    // The renderer name falls back to the effect name that was passed in. Mesh vertex and index
    // buffers share one setting, and the controller, modular skin and particle getters share
    // another.
    EXPECT_EQ(askEveryOperation(*CColladaFactory::getDefault(), database),
              (std::vector<std::string>{"0", "effect", "4,0,6", "4,0,6", "2,2,0", "2,2,0", "2,2,0", "2,2,0", "1", "1",
                                        "1", "1", "1", "1"}));
}

TEST(CDelegatingColladaFactory, ForwardsEveryOperationWithItsArguments) {
    RecordingColladaFactory wrapped;
    const CColladaDatabase database(vantor::Ptr<CResFile>(nullptr), &wrapped);
    {
        // Lives in its own block so that it is destroyed before the checks below. Those then also
        // show that the wrapped factory is not deleted along with it.
        const auto delegating = std::make_unique<CDelegatingColladaFactory>(&wrapped);
        EXPECT_EQ(delegating->getWrappedFactory(), &wrapped);
        EXPECT_EQ(askEveryOperation(*delegating, database), kRecordedAnswers);
    }
    // Fourteen answers plus configureTexture. As an ASSERT it stops the test before the lines
    // below index into the recorded lists.
    ASSERT_EQ(wrapped.calls.size(), 15u);
    EXPECT_EQ(wrapped.calls.front(), "useImageIdAsTextureName");
    EXPECT_EQ(wrapped.calls.back(), "shouldLoadNodeAnimations");
    for (const CColladaDatabase* seen : wrapped.databases) {
        EXPECT_EQ(seen, &database);
    }
    EXPECT_EQ(std::string(wrapped.lastTexts[0]), "effect");
    EXPECT_EQ(std::string(wrapped.lastTexts[1]), "file.bdae");
    EXPECT_EQ(wrapped.lastTexture, reinterpret_cast<vantor::video::ITexture*>(0x40));
    // Checking the last of the five words shows that the array arrived to its end.
    EXPECT_EQ(wrapped.lastSamplerWords[4], 5u);

    // The wrapped factory outlives the delegating one untouched.
    EXPECT_EQ(askEveryOperation(wrapped, database), kRecordedAnswers);
}

// Deriving from the delegating factory is how a single operation is changed while the rest still
// reach the wrapped one.
TEST(CDelegatingColladaFactory, DerivedFactoryReplacesOnlyWhatItOverrides) {
    class OwnSharing : public CDelegatingColladaFactory {
    public:
        using CDelegatingColladaFactory::CDelegatingColladaFactory;
        // Answers by itself and does not call the base, so the wrapped factory must not hear of
        // this question.
        bool shareMeshBuffers(const CColladaDatabase&, TResRef<SMesh>) override { return true; }
    };
    RecordingColladaFactory wrapped;
    OwnSharing derived(&wrapped);
    const CColladaDatabase database(vantor::Ptr<CResFile>(nullptr));
    std::vector<std::string> expected = kRecordedAnswers;
    // Index 8 is the shareMeshBuffers answer; it turns from the recorded "0" into the override's
    // "1", and the other 13 stay as they are.
    expected[8] = "1";
    EXPECT_EQ(askEveryOperation(derived, database), expected);
    // 15 calls less the one that the override keeps to itself.
    EXPECT_EQ(wrapped.calls.size(), 14u);
    EXPECT_EQ(std::count(wrapped.calls.begin(), wrapped.calls.end(), "shareMeshBuffers"), 0);
}

TEST(CDelegatingColladaFactory, ForwardsTheNodeCreations) {
    using ForceNode = vantor::Ptr<particle_system::CForceSceneNode>;
    // Notes each node creation it is asked for and makes nothing.
    class NodeRecordingFactory : public CColladaFactory {
    public:
        vantor::Ptr<CRootSceneNode> createRootSceneNode(const CColladaDatabase&) override {
            // The null result is deliberate: the log entry is the evidence, and no scene nodes
            // need to be built. The other overrides follow the same pattern.
            return calls.emplace_back("root"), nullptr;
        }
        vantor::Ptr<vantor::scene::ISceneNode> createNode(const CColladaDatabase&, const TResRef<SNode>&,
                                                          CRootSceneNode*) override {
            return calls.emplace_back("node"), nullptr;
        }
        vantor::Ptr<vantor::scene::ISceneNode> createBillboardSceneNode(const CColladaDatabase&, const TResRef<SNode>&,
                                                                        CRootSceneNode*) override {
            return calls.emplace_back("billboard"), nullptr;
        }
        vantor::Ptr<CColladaCameraSceneNode> createCamera(const CColladaDatabase&, const TResRef<SCamera>&,
                                                          CRootSceneNode*) override {
            return calls.emplace_back("camera"), nullptr;
        }
        vantor::Ptr<vantor::scene::CLightSceneNode> createLight(const CColladaDatabase&, const TResRef<SLight>&,
                                                                CRootSceneNode*) override {
            return calls.emplace_back("light"), nullptr;
        }
        vantor::Ptr<vantor::scene::ISceneNode> createRectangleSceneNode(const CColladaDatabase&,
                                                                        vantor::video::IVideoDriver*,
                                                                        const TResRef<SRectangle>&, int32_t index,
                                                                        CRootSceneNode*) override {
            // Adds the index to the entry, so the log also proves that this plain argument is
            // forwarded: 3 gives "rectangle 3".
            return calls.emplace_back("rectangle " + std::to_string(index)), nullptr;
        }
        vantor::Ptr<vantor::scene::ILODSelector> createLODSelector(const CColladaDatabase&,
                                                                   const TResRef<SController>&) override {
            return calls.emplace_back("selector"), nullptr;
        }
        ForceNode createGravityForce(const CColladaDatabase&, const TResRef<SForceField>&) override {
            return calls.emplace_back("gravity"), nullptr;
        }
        ForceNode createWindForce(const CColladaDatabase&, const TResRef<SForceField>&) override {
            return calls.emplace_back("wind"), nullptr;
        }
        ForceNode createDeflectorForce(const CColladaDatabase&, const TResRef<SForceField>&) override {
            return calls.emplace_back("deflector"), nullptr;
        }
        ForceNode createVortexForce(const CColladaDatabase&, const TResRef<SForceField>&) override {
            return calls.emplace_back("vortex"), nullptr;
        }
        std::vector<std::string> calls;
    };
    NodeRecordingFactory wrapped;
    CDelegatingColladaFactory delegating(&wrapped);
    const CColladaDatabase database(vantor::Ptr<CResFile>(nullptr));
    // The returned pointers are dropped. The order of these calls has to match the list compared
    // at the end.
    delegating.createRootSceneNode(database);
    delegating.createNode(database, {}, nullptr);
    delegating.createBillboardSceneNode(database, {}, nullptr);
    delegating.createCamera(database, {}, nullptr);
    delegating.createLight(database, {}, nullptr);
    delegating.createRectangleSceneNode(database, nullptr, {}, 3, nullptr);
    delegating.createLODSelector(database, {});
    delegating.createGravityForce(database, {});
    delegating.createWindForce(database, {});
    delegating.createDeflectorForce(database, {});
    delegating.createVortexForce(database, {});
    // Comparing the whole list catches a missing call, a doubled one and a creation forwarded to
    // the wrong method.
    EXPECT_EQ(wrapped.calls, (std::vector<std::string>{"root", "node", "billboard", "camera", "light", "rectangle 3",
                                                       "selector", "gravity", "wind", "deflector", "vortex"}));
}

} // namespace
