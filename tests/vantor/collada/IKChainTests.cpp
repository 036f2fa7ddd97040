// Inverse-kinematics chain descriptions: the default chains, refining a degree of freedom, and the collada
// factory building a description from an IK set-up record and the database's IK record.
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CColladaFactory.h"
#include "vantor/scene/CIKSolver.h"

#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/bdae/CBdaeWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace vantor;
using namespace vantor::collada;
using scene::CIKSolver;
using tools::CBdaeWriter;

constexpr float kPi = 3.1415927f;

TEST(CIKSolver, AChainOfTypeOneHasAFreeJointAOneWayHingeAndAFreeJoint) {
    const CIKSolver chain("arm", 1);
    EXPECT_EQ(chain.getName(), "arm");
    ASSERT_EQ(chain.getJoints().size(), 3u);
    for (uint32_t joint : {0u, 2u}) {
        for (uint32_t axis = 0; axis < 3; ++axis) {
            const scene::SIKDegreeOfFreedom& dof = chain.getJoints()[joint].degreesOfFreedom[axis];
            EXPECT_EQ(dof.enabled, 1);
            EXPECT_EQ(dof.minimum, -kPi);
            EXPECT_EQ(dof.maximum, kPi);
        }
    }
    const scene::SIKJoint& hinge = chain.getJoints()[1];
    EXPECT_EQ(hinge.degreesOfFreedom[0].enabled, 1);
    EXPECT_EQ(hinge.degreesOfFreedom[0].minimum, 0.0f);
    EXPECT_EQ(hinge.degreesOfFreedom[1].enabled, 0);
    EXPECT_EQ(hinge.degreesOfFreedom[2].enabled, 0);
    EXPECT_TRUE(CIKSolver("leg", 2).getJoints().empty());
}

TEST(CIKSolver, ADegreeOfFreedomKeepsItsLimitsInsideItsRangeAndADisabledOneIgnoresTheCall) {
    CIKSolver chain("arm", 1);
    // The hinge keeps [0, pi] when asked for [-pi, pi]; its axis is normalised.
    chain.setDegreeOfFreedom(1, 0, {0, 0, 2}, 7, -kPi, kPi);
    const scene::SIKDegreeOfFreedom& hinge = chain.getJoints()[1].degreesOfFreedom[0];
    EXPECT_EQ(hinge.minimum, 0.0f);
    EXPECT_EQ(hinge.maximum, kPi);
    EXPECT_EQ(hinge.axis, core::vector3df(0, 0, 1));
    EXPECT_EQ(hinge.flag, 7);
    // Narrower limits are taken as given; a zero axis stays zero.
    chain.setDegreeOfFreedom(0, 2, {0, 0, 0}, 0, -0.5f, 0.25f);
    EXPECT_EQ(chain.getJoints()[0].degreesOfFreedom[2].minimum, -0.5f);
    EXPECT_EQ(chain.getJoints()[0].degreesOfFreedom[2].maximum, 0.25f);
    EXPECT_EQ(chain.getJoints()[0].degreesOfFreedom[2].axis, core::vector3df(0, 0, 0));
    // The hinge's second degree of freedom is disabled.
    chain.setDegreeOfFreedom(1, 1, {1, 0, 0}, 3, -0.1f, 0.1f);
    const scene::SIKDegreeOfFreedom& disabled = chain.getJoints()[1].degreesOfFreedom[1];
    EXPECT_EQ(disabled.axis, core::vector3df(0, 1, 0));
    EXPECT_EQ(disabled.flag, 0);
    EXPECT_EQ(disabled.minimum, -kPi);
}

// A database with one IK record (three joints, three axes each; axis (j, a) of kind 1 unless said) and IK
// set-up records in its main block.
class IKSolverFactoryTest : public tests::DatabaseTest {
protected:
    struct Setup {
        uint32_t disabled = 0;
        int32_t chainType = 1;
        int32_t chainCount = 1;
        int32_t ikRecord = 0;
        struct Constraint {
            uint8_t joint, axis, enabled, flag;
            float minimum, maximum;
        };
        std::vector<Constraint> constraints;
    };

    // Writes the database and answers the set-up records' positions in its main block.
    std::vector<uint32_t> WriteDatabase(const std::vector<Setup>& setups) {
        CBdaeWriter writer;
        const auto ik = writer.addTable<SIKRecord>(1);
        writer.set(ik[0], SIKRecord::name, "arm_ik");
        const auto joints = writer.addTable<SIKEntry>(3);
        for (int32_t j = 0; j < 3; ++j) {
            const auto axes = writer.addTable<SIKItem>(3);
            for (int32_t a = 0; a < 3; ++a) {
                // Joint 2's last axis is of another kind; every axis given points along x, twice as long.
                writer.set(axes[a], SIKItem::kind, j == 2 && a == 2 ? 2 : 1);
                writer.set(axes[a], SIKItem::axis, {2.0f, 0.0f, 0.0f});
            }
            writer.set(joints[j], SIKEntry::items, axes);
        }
        writer.set(ik[0], SIKRecord::entries, joints);
        writer.set(writer.root(), SResRoot::ikRecords, ik);
        std::vector<uint32_t> places;
        for (const Setup& setup : setups) {
            const auto record = writer.add<SIKSetup>();
            places.push_back(record.place.position);
            writer.set(record, SIKSetup::disabled, setup.disabled);
            const auto data = writer.add<SIKData>();
            writer.set(record, SIKSetup::data, data);
            writer.set(data, SIKData::chainType, setup.chainType);
            writer.set(data, SIKData::ikRecord, setup.ikRecord);
            const auto chains = writer.add<SIKChainList>();
            writer.set(chains, SIKChainList::count, setup.chainCount);
            writer.set(chains, SIKChainList::name, "arm");
            writer.set(data, SIKData::chains, chains);
            if (!setup.constraints.empty()) {
                const auto constraints = writer.addTable<SIKConstraint>(static_cast<int32_t>(setup.constraints.size()));
                for (size_t i = 0; i < setup.constraints.size(); ++i) {
                    const auto& c = setup.constraints[i];
                    const auto entry = constraints[static_cast<int32_t>(i)];
                    writer.set(entry, SIKConstraint::enabled, c.enabled);
                    writer.set(entry, SIKConstraint::flag, c.flag);
                    writer.set(entry, SIKConstraint::joint, c.joint);
                    writer.set(entry, SIKConstraint::degreeOfFreedom, c.axis);
                    writer.set(entry, SIKConstraint::minimum, c.minimum);
                    writer.set(entry, SIKConstraint::maximum, c.maximum);
                }
                writer.set(data, SIKData::constraints, constraints);
            }
        }
        WriteData("ik.bdae", writer.write());
        return places;
    }

    Ptr<CIKSolver> Create(const CColladaDatabase& database, uint32_t place) {
        CColladaFactory factory;
        return factory.createIKSolver(database, database.getRoot().advanced(place).as<SIKSetup>());
    }
};

TEST_F(IKSolverFactoryTest, ARecordThatIsNoUsableChainGivesNothing) {
    Setup disabled;
    disabled.disabled = 1;
    Setup otherType;
    otherType.chainType = 2;
    Setup twoNames;
    twoNames.chainCount = 2;
    Setup noName;
    noName.chainCount = 0;
    const auto places = WriteDatabase({disabled, otherType, twoNames, noName});
    const CColladaDatabase database("ik.bdae");
    for (const uint32_t place : places) {
        EXPECT_EQ(Create(database, place), nullptr) << "set-up at " << place;
    }
    CColladaFactory factory;
    EXPECT_EQ(factory.createIKSolver(database, TResRef<SIKSetup>()), nullptr);
}

TEST_F(IKSolverFactoryTest, EnabledConstraintsRefineTheDefaultChainWithTheRecordsAxes) {
    Setup setup;
    setup.constraints = {
        {1, 0, 1, 5, -kPi, 1.0f},  // the hinge: its minimum stays 0
        {0, 1, 1, 0, -0.5f, 0.5f}, // a free axis narrowed
        {1, 1, 1, 0, -0.5f, 0.5f}, // disabled in the default chain: skipped
        {2, 2, 1, 0, -0.5f, 0.5f}, // the record's axis is of another kind: skipped
        {2, 0, 0, 0, -0.5f, 0.5f}, // a constraint switched off: skipped
        {7, 0, 1, 0, -0.5f, 0.5f}, // a joint outside the chain: skipped
        {0, 3, 1, 0, -0.5f, 0.5f}, // a degree of freedom outside the joint: skipped
    };
    Setup missingRecord;
    missingRecord.ikRecord = 4;
    missingRecord.constraints = setup.constraints;
    const auto places = WriteDatabase({setup, missingRecord});
    const CColladaDatabase database("ik.bdae");

    const Ptr<CIKSolver> chain = Create(database, places[0]);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->getName(), "arm");
    EXPECT_EQ(chain->getChainType(), 1);
    const auto& joints = chain->getJoints();
    ASSERT_EQ(joints.size(), 3u);
    EXPECT_EQ(joints[1].degreesOfFreedom[0].axis, core::vector3df(1, 0, 0));
    EXPECT_EQ(joints[1].degreesOfFreedom[0].flag, 5);
    EXPECT_EQ(joints[1].degreesOfFreedom[0].minimum, 0.0f);
    EXPECT_EQ(joints[1].degreesOfFreedom[0].maximum, 1.0f);
    EXPECT_EQ(joints[0].degreesOfFreedom[1].minimum, -0.5f);
    EXPECT_EQ(joints[0].degreesOfFreedom[1].axis, core::vector3df(1, 0, 0));
    EXPECT_EQ(joints[1].degreesOfFreedom[1].minimum, -kPi);
    EXPECT_EQ(joints[2].degreesOfFreedom[2].axis, core::vector3df(0, 0, 1));
    EXPECT_EQ(joints[2].degreesOfFreedom[0].minimum, -kPi);

    // Without the IK record the default chain is kept.
    const Ptr<CIKSolver> defaults = Create(database, places[1]);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->getJoints()[0].degreesOfFreedom[1].minimum, -kPi);
}

} // namespace
