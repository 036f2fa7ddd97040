// Force nodes built from a scene database's force entries: their values, attributes and transforms, the forces
// they hand to particle systems, and what happens when a node or a system goes first.
#include "vantor/collada/particle_system/CDeflectorForceSceneNode.h"
#include "vantor/collada/particle_system/CGravityForceSceneNode.h"
#include "vantor/collada/particle_system/CVortexForceSceneNode.h"
#include "vantor/collada/particle_system/CWindForceSceneNode.h"

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/io/CAttributes.h"

#include "tests/vantor/collada/DatabaseFixture.h"
#include "tests/vantor/ps/ParticleTestModels.h"
#include "tools/bdae/ForceFieldDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vantor::collada;
using namespace vantor::collada::particle_system;
using tests::ps::TestSystem;
using tools::CBdaeWriter;
using tools::SForceFieldEntry;
using vantor::Ptr;
using vantor::core::vector3df;
using vantor::ps::GNPSParticle;
using vantor::ps::SParticle;
using vantor::scene::ISceneNode;

// The id doubles as the node's name, which is what lets the tests find the nodes with
// getSceneNodeFromName.
void SetNode(CBdaeWriter& writer, CBdaeWriter::TRecord<SNode> node, const std::string& id) {
    tools::SetIdentityNode(writer, node, id, id);
}

// One entry of each kind, every value distinct so that a value read into the wrong place shows.
std::vector<SForceFieldEntry> FourForces() {
    // The floats stand in file order, strength before decay for gravity and wind. The trailing 1
    // is the type, which the deflector and the vortex do not have.
    SForceFieldEntry gravity{"pull", "uid-pull", SForceField::kGravity, false, {2.0f, 0.5f}, 1};
    SForceFieldEntry wind{"breeze", "uid-breeze", SForceField::kWind, true, {3.0f, 0.25f, 4.0f, 5.0f, 6.0f}, 1};
    SForceFieldEntry deflector{
        "plate", "uid-plate", SForceField::kDeflector, false, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f}};
    // The twelve floats count up from 1, so a value names its own place: omRange, the tenth, must
    // read 10.
    SForceFieldEntry vortex{"swirl", "uid-swirl", SForceField::kVortex, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
    vortex.orbitalMotionType = 2;
    // limitedRange is left alone and is expected to read false, the opposite of clockwise, so the
    // two flags cannot be confused unnoticed.
    vortex.clockwise = true;
    return {gravity, wind, deflector, vortex};
}

// "forces.bdae": the four entries, the node "holder" with an instance of each and of "nowhere" (no entry),
// and the node "after" built behind it.
std::string ForcesDatabase() {
    CBdaeWriter writer;
    tools::AddForceFields(writer, FourForces());
    const auto nodes = writer.addTable<SNode>(2);
    SetNode(writer, nodes[0], "holder");
    // The order of the names is the order in which the children of "holder" are expected. The
    // unknown "nowhere" comes last, and the node "after" shows that building goes on past it.
    tools::SetForceInstances(writer, nodes[0], {"pull", "breeze", "plate", "swirl", "nowhere"});
    SetNode(writer, nodes[1], "after");
    tools::AddVisualScene(writer, nodes, "forces", "Forces");
    return writer.write();
}

class ForceSceneNodeTest : public tests::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // The file has to exist before the database is opened on it.
        WriteData("forces.bdae", ForcesDatabase());
        database = std::make_unique<CColladaDatabase>("forces.bdae", &factory);
    }
    void TearDown() override {
        // The database goes before the base fixture is torn down, and while the factory whose
        // address it holds is still alive.
        database.reset();
        DatabaseTest::TearDown();
    }

    // Builds a single node straight from its entry through the factory method for its kind. The
    // node is not placed in a scene, so it has no parent, and the returned pointer is the test's
    // hold on it.
    Ptr<CForceSceneNode> Make(const char* name) {
        const TResRef<SForceField> entry = database->findForceField(name);
        switch (entry.get(SForceField::kind)) {
        case SForceField::kGravity:
            return factory.createGravityForce(*database, entry);
        case SForceField::kWind:
            return factory.createWindForce(*database, entry);
        case SForceField::kDeflector:
            return factory.createDeflectorForce(*database, entry);
        default:
            return factory.createVortexForce(*database, entry);
        }
    }
    template <class Particle> static std::unique_ptr<TestSystem<Particle>> System(vector3df velocity) {
        auto system = std::make_unique<TestSystem<Particle>>();
        // With a time step of 1 the change in velocity equals the acceleration, so the expected
        // numbers need no scaling by time. The single particle has a life of 10.
        system->timeStep = 1.0f;
        Particle particle;
        particle.velocity = velocity;
        particle.life = 10.0f;
        system->particles.push_back(particle);
        return system;
    }
    template <class Particle> static vector3df Pushed(TestSystem<Particle>& system) {
        Particle& particle = system.particles[0];
        // Clearing the velocity first makes the result the push of this one call. Calls can thus
        // be repeated on the same system without adding up, and the start velocity given to System
        // is discarded.
        particle.velocity = vector3df();
        // The particles are passed as a range, and the end pointer one past the particle makes it
        // a range of one.
        system.applyForces(&particle, &particle + 1);
        return particle.velocity;
    }

    // Declared before the database, which keeps its address, so that it is also destroyed after
    // it.
    CColladaFactory factory;
    std::unique_ptr<CColladaDatabase> database;
};

TEST_F(ForceSceneNodeTest, EachKindReadsItsValuesInTheFilesOrderAndWritesThemByName) {
    // No driver is given: force nodes need none to be built.
    const Ptr<CRootSceneNode> scene = database->constructScene(nullptr, 0);
    ASSERT_NE(scene, nullptr);
    const Ptr<ISceneNode> holder = scene->getSceneNodeFromName("holder");
    ASSERT_NE(holder, nullptr);
    EXPECT_NE(scene->getSceneNodeFromName("after"), nullptr); // the missing entry stopped nothing
    // The missing entry is reported once and then skipped.
    EXPECT_EQ(CountLogged("force \"nowhere\" not found"), 1);

    // Floats, integers and flags are listed apart because the attributes are read back through a
    // getter for each type. They are looked up by name, so their order in these lists does not
    // matter.
    struct Expected {
        const char* node;
        const char* uid;
        bool isAbsolute;
        std::vector<std::pair<const char*, float>> floats;
        std::vector<std::pair<const char*, int32_t>> ints;
        std::vector<std::pair<const char*, bool>> bools;
    };
    const Expected cases[] = {
        {"pull", "uid-pull", false, {{"decay", 0.5f}, {"strength", 2.0f}}, {{"type", 1}}, {}},
        {"breeze",
         "uid-breeze",
         true,
         {{"strength", 3.0f}, {"decay", 0.25f}, {"turbulence", 4.0f}, {"frequency", 5.0f}, {"scale", 6.0f}},
         {{"type", 1}},
         {}},
        {"plate",
         "uid-plate",
         false,
         {{"bounce", 0.1f},
          {"variation", 0.2f},
          {"chaos", 0.3f},
          {"friction", 0.4f},
          {"inheritVelocity", 0.5f},
          {"width", 0.6f},
          {"length", 0.7f}},
         {},
         {}},
        {"swirl",
         "uid-swirl",
         false,
         {{"axialDrop", 1},
          {"adRange", 2},
          {"adFalloff", 3},
          {"adDamping", 4},
          {"orbitalSpeed", 5},
          {"osRange", 6},
          {"osFalloff", 7},
          {"osDamping", 8},
          {"omAngularVelocity", 9},
          {"omRange", 10},
          {"omFalloff", 11},
          {"omDamping", 12}},
         {{"orbitalMotionType", 2}},
         {{"clockwise", true}, {"limitedRange", false}}},
    };
    int index = 0;
    // Walks the children in step with the cases, which relies on children keeping the order of the
    // instances.
    for (const ISceneNode* child = holder->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        // Keeps an unexpected fifth child from reading past the end of cases. Too few children are
        // caught by the check after the loop.
        ASSERT_LT(index, 4);
        const Expected& c = cases[index++];
        SCOPED_TRACE(c.node);
        EXPECT_STREQ(child->getName(), c.node);
        EXPECT_STREQ(child->getUID(), c.uid);
        // The four kinds share one node type value, so it cannot be used to tell a wind node from
        // a vortex node.
        EXPECT_EQ(child->getType(), 0x66656164u);
        const auto* force = dynamic_cast<const CForceSceneNode*>(child);
        ASSERT_NE(force, nullptr);
        EXPECT_EQ(force->getIsAbsolute(), c.isAbsolute);
        // The minimum lies beyond the maximum: the box is empty, as a force has no extent of its
        // own.
        EXPECT_TRUE(force->getBoundingBox().MinEdge.X > force->getBoundingBox().MaxEdge.X);
        const Ptr<vantor::io::CAttributes> attributes(new vantor::io::CAttributes());
        force->serializeAttributes(attributes.get(), nullptr);
        EXPECT_STREQ(attributes->getNameAt(0), "isAbsolute");
        // The 1 is for isAbsolute. Gravity gives 1 + 2 + 1 + 0 = 4 attributes and the vortex 1 +
        // 12 + 1 + 2 = 16; an exact count rules out attributes that the case does not list.
        EXPECT_EQ(attributes->getCount(), static_cast<int32_t>(1 + c.floats.size() + c.ints.size() + c.bools.size()));
        EXPECT_EQ(attributes->getBool("isAbsolute"), c.isAbsolute);
        for (const auto& [name, value] : c.floats) {
            EXPECT_EQ(attributes->getFloat(name), value) << name;
        }
        for (const auto& [name, value] : c.ints) {
            EXPECT_EQ(attributes->getInt(name), value) << name;
        }
        for (const auto& [name, value] : c.bools) {
            EXPECT_EQ(attributes->getBool(name), value) << name;
        }
    }
    EXPECT_EQ(index, 4);
}

TEST_F(ForceSceneNodeTest, VortexDirectionAndRangeSwitchesRoundTripApart) {
    // The flags are set to opposite values both ways round, so storing them under one name or
    // swapping them fails in at least one round.
    for (const auto& [clockwise, limitedRange] : {std::pair{true, false}, std::pair{false, true}}) {
        SCOPED_TRACE(clockwise);
        const Ptr<CForceSceneNode> source = Make("swirl");
        // The cast relies on Make building a vortex node for "swirl". parameters() gives a
        // reference, so the assignments change the node itself.
        auto& values = static_cast<CVortexForceSceneNode&>(*source).parameters();
        values.clockwise = clockwise;
        values.limitedRange = limitedRange;
        const Ptr<vantor::io::CAttributes> attributes(new vantor::io::CAttributes());
        source->serializeAttributes(attributes.get(), nullptr);

        const Ptr<CForceSceneNode> target = Make("swirl");
        auto& read = static_cast<CVortexForceSceneNode&>(*target).parameters();
        // The target starts with the opposite flags and a cleared range. Reading that left a value
        // untouched would therefore fail, not pass by luck.
        read.clockwise = !clockwise;
        read.limitedRange = !limitedRange;
        read.omRange = 0.0f;
        target->deserializeAttributes(attributes.get(), nullptr);
        EXPECT_EQ(read.clockwise, clockwise);
        EXPECT_EQ(read.limitedRange, limitedRange);
        EXPECT_EQ(read.omRange, 10.0f);
        EXPECT_EQ(read.orbitalMotionType, 2);
    }
}

TEST_F(ForceSceneNodeTest, IsAbsoluteSwitchesBetweenRelativeAndAbsoluteTransformAtOnce) {
    // Gravity along the node's Z axis; the node is turned a quarter about Y, which only its relative
    // transformation shows until its absolute one is updated.
    const Ptr<CForceSceneNode> node = Make("pull");
    // With type 0 and no decay the push is the strength times 1000 along Z of the force matrix, so
    // a strength of 2 gives 2000.
    auto& values = static_cast<CGravityForceSceneNode&>(*node).parameters();
    values.type = 0;
    values.decay = 0.0f;
    // The square root of one half is both the sine and the cosine of 45 degrees, half the angle of
    // the turn, as a quaternion needs.
    const float half = std::sqrt(0.5f);
    node->setRotation(vantor::core::quaternion(0.0f, half, 0.0f, half));
    const auto system = System<GNPSParticle>(vector3df());
    ASSERT_EQ(node->addToParticleSystem(*system), 0);

    const vector3df absolute = Pushed(*system); // the identity: +Z
    EXPECT_NEAR(absolute.Z, 2000.0f, 1e-3f);
    node->setIsAbsolute(true);
    // A set flag selects the node's relative transformation, a cleared one its absolute
    // transformation. Comparing addresses shows that the node's own matrix is referred to, not a
    // copy.
    EXPECT_EQ(node->getForceMatrix(), &node->getRelativeTransformation());
    const vector3df relative = Pushed(*system);
    // The absolute value leaves open which way the quarter turn goes: it is enough that the push
    // has moved from Z to X.
    EXPECT_NEAR(std::fabs(relative.X), 2000.0f, 1e-2f);
    EXPECT_NEAR(relative.Z, 0.0f, 1e-2f);

    // Reading attributes sets the flag first and the matrix follows it.
    const Ptr<vantor::io::CAttributes> attributes(new vantor::io::CAttributes());
    node->setIsAbsolute(false);
    node->serializeAttributes(attributes.get(), nullptr);
    // Set against the stored value, so that reading the attributes has to switch the flag back.
    // The force already in the system must then follow without being added again.
    node->setIsAbsolute(true);
    node->deserializeAttributes(attributes.get(), nullptr);
    EXPECT_EQ(node->getForceMatrix(), &node->getAbsoluteTransformation());
    EXPECT_NEAR(Pushed(*system).Z, 2000.0f, 1e-3f);

    // A deflector given a transform source reads that node's relative transformation whatever its flag.
    const Ptr<CForceSceneNode> plate = Make("plate");
    // With its flag cleared this node would use its absolute transformation for its own force. The
    // plate must still get the relative one, so the source's flag plays no part either.
    node->setIsAbsolute(false);
    plate->setTransformSource(node.get());
    EXPECT_EQ(plate->getForceMatrix(), &node->getRelativeTransformation());
    // Setting the flag chooses the matrix anew, and the source must still win over the plate's own
    // transformation.
    plate->setIsAbsolute(false);
    EXPECT_EQ(plate->getForceMatrix(), &node->getRelativeTransformation());
}

// The systems use different particle types, and one node serves both. They hold forces that read
// the node's values when applied, not a snapshot taken when they were added.
TEST_F(ForceSceneNodeTest, OneNodeFeedsTwoSystemsOfEitherFamilyWithItsCurrentValues) {
    const Ptr<CForceSceneNode> node = Make("pull");
    auto& values = static_cast<CGravityForceSceneNode&>(*node).parameters();
    values.type = 0;
    values.decay = 0.0f;
    const auto first = System<GNPSParticle>(vector3df());
    const auto second = System<SParticle>(vector3df());
    ASSERT_EQ(node->addToParticleSystem(*first), 0);
    ASSERT_EQ(node->addToParticleSystem(*second), 0);
    EXPECT_EQ(node->getLiveForceCount(), 2u);
    EXPECT_NEAR(Pushed(*first).Z, 2000.0f, 1e-3f);
    EXPECT_NEAR(Pushed(*second).Z, 2000.0f, 1e-3f);
    // Changed after both forces were handed over: 0.5 * 1000 = 500 must show in both systems
    // without another addToParticleSystem.
    values.strength = 0.5f;
    EXPECT_NEAR(Pushed(*first).Z, 500.0f, 1e-3f);
    EXPECT_NEAR(Pushed(*second).Z, 500.0f, 1e-3f);
}

// The link between node and system has to be undone from whichever side is destroyed first.
// Otherwise the system would apply a force whose node is gone, or the node would go on counting
// forces that no longer exist.
TEST_F(ForceSceneNodeTest, ANodeGoingFirstTakesItsForcesOutAndASystemGoingFirstLetsThemGo) {
    for (const bool nodeFirst : {true, false}) {
        SCOPED_TRACE(nodeFirst);
        Ptr<CForceSceneNode> node = Make("plate");
        auto gnps = System<GNPSParticle>(vector3df(0, 0, -1));
        auto p = System<SParticle>(vector3df(0, 0, -1));
        node->addToParticleSystem(*gnps);
        // Adding the same node twice is allowed and makes two forces, so the node has three live
        // ones in all.
        node->addToParticleSystem(*gnps);
        node->addToParticleSystem(*p);
        EXPECT_EQ(gnps->forces.size(), 2);
        if (nodeFirst) {
            // This is the last reference, so the node is destroyed here and has to remove its
            // forces from both systems, the double entry included.
            node = nullptr;
            EXPECT_EQ(gnps->forces.size(), 0);
            EXPECT_EQ(p->forces.size(), 0);
            Pushed(*gnps); // no force left to read the node's block
            gnps.reset();
            p.reset();
        } else {
            gnps.reset();
            // Two of the three forces went with the first system, which leaves the one in the
            // other.
            EXPECT_EQ(node->getLiveForceCount(), 1u);
            p.reset();
            EXPECT_EQ(node->getLiveForceCount(), 0u);
            node = nullptr;
        }
    }
}

TEST_F(ForceSceneNodeTest, AForceNeverReadsTheMatrixOfATransformSourceThatWent) {
    // Gravity along Z of its matrix, read from the source's relative transformation, which is turned a quarter
    // about Y. The force node outlives the node that was its source: its holder in the scene (an ancestor, which
    // the force falls back from to its own identity transform) or a node elsewhere (which it keeps alive).
    const float half = std::sqrt(0.5f);
    for (const bool sourceIsHolder : {true, false}) {
        SCOPED_TRACE(sourceIsHolder);
        Ptr<CRootSceneNode> scene = database->constructScene(nullptr, 0);
        ASSERT_NE(scene, nullptr);
        // The source is either the holder inside the scene or a free wind node. In the second case
        // the scene plays no part in the force.
        Ptr<ISceneNode> source = sourceIsHolder ? scene->getSceneNodeFromName("holder") : Make("breeze");
        ASSERT_NE(source, nullptr);
        source->setRotation(vantor::core::quaternion(0.0f, half, 0.0f, half));
        // "pull" is the first instance of the holder and so its first child; the name check below
        // confirms it. Taking a counted pointer to it keeps this node alive when the scene goes.
        Ptr<CForceSceneNode> node =
            sourceIsHolder ? Ptr<CForceSceneNode>(dynamic_cast<CForceSceneNode*>(source->getFirstChild())) : Make("pull");
        ASSERT_NE(node, nullptr);
        ASSERT_STREQ(node->getName(), "pull");
        // Not needed for the holder: a force built in the scene already takes its transform from
        // there, as the push along X below shows.
        if (!sourceIsHolder) {
            node->setTransformSource(source.get());
        }
        auto& values = static_cast<CGravityForceSceneNode&>(*node).parameters();
        values.type = 0;
        values.decay = 0.0f;
        node->setIsAbsolute(true);
        const auto system = System<GNPSParticle>(vector3df());
        ASSERT_EQ(node->addToParticleSystem(*system), 0);
        // Confirms that the turned matrix of the source is in use before the source is let go;
        // without this the later checks would prove nothing.
        EXPECT_NEAR(std::fabs(Pushed(*system).X), 2000.0f, 1e-2f);

        // Both references must go. Dropping just the scene would leave the holder alive through
        // source, and the case would not be tested.
        scene = nullptr;
        source = nullptr;
        const vector3df after = Pushed(*system);
        if (sourceIsHolder) {
            // The holder is gone and has detached its child. The push back along Z shows that the
            // force already in the system was moved to the new matrix.
            EXPECT_EQ(node->getParent(), nullptr);
            EXPECT_NEAR(after.Z, 2000.0f, 1e-3f);
            EXPECT_EQ(node->getForceMatrix(), &node->getRelativeTransformation());
        } else {
            // The push is still turned, so the wind node lives on through the force node although
            // the test has dropped its own reference.
            EXPECT_NEAR(std::fabs(after.X), 2000.0f, 1e-2f);
        }
    }
}

TEST_F(ForceSceneNodeTest, AnUnreadableEntryBuildsNoNodeAndTheRestOfTheSceneStands) {
    // A value block that runs past the end of the data, and an entry that stops before its value block (a
    // table cut short by the end of the data refuses the whole file when it loads).
    for (const bool truncatedEntry : {false, true}) {
        SCOPED_TRACE(truncatedEntry);
        CBdaeWriter writer;
        const auto nodes = writer.addTable<SNode>(2);
        SetNode(writer, nodes[0], "holder");
        tools::SetForceInstances(writer, nodes[0], {"short"});
        SetNode(writer, nodes[1], "after");
        tools::AddVisualScene(writer, nodes, "forces", "Forces");
        // The force table is added after the nodes and the scene, and the value bytes after it,
        // since both cases turn on where the data ends.
        const auto entries = writer.addTable<SForceField>(1);
        writer.set(entries[0], SForceField::name, "short");
        writer.set(entries[0], SForceField::kind, SForceField::kVortex);
        writer.set(writer.root(), SResRoot::forceFields, entries);
        if (!truncatedEntry) {
            // A vortex entry has twelve floats, 12 * 4 = 48 bytes, so 8 bytes cannot hold its
            // value block.
            writer.set(entries[0], SForceField::values, writer.addBytes(std::string(8, '\x01')));
        }
        const std::string bytes = writer.write();
        const std::string name = truncatedEntry ? "truncated.bdae" : "short.bdae";
        WriteData(name, bytes);
        // Clears what earlier loads logged, so that the count of 1 at the end belongs to this
        // round.
        log->messages.clear();
        // The database is a temporary that is destroyed at the end of this statement, so the
        // checks below also rely on the scene standing without it.
        const Ptr<CRootSceneNode> scene = CColladaDatabase(name.c_str(), &factory).constructScene(nullptr, 0);
        ASSERT_NE(scene, nullptr);
        const Ptr<ISceneNode> holder = scene->getSceneNodeFromName("holder");
        ASSERT_NE(holder, nullptr);
        // The refused force leaves no empty node behind under its holder, while the holder itself
        // and its sibling are built as usual.
        EXPECT_EQ(holder->getFirstChild(), nullptr);
        EXPECT_NE(scene->getSceneNodeFromName("after"), nullptr);
        EXPECT_EQ(CountLogged("force \"short\" has no whole value block"), 1);
    }
}

} // namespace
