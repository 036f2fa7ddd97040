/*
 * Checks that an object can save its fields into an attribute container and read them back, with
 * the options deciding whether a nested group takes part. The first test writes one object and
 * loads a second from the same container, while two handles of different base types share the
 * second object's count. The second test calls both functions on a class that overrides neither
 * and expects the container to stay as it was.
 */
#include "vantor/io/IAttributeExchangingObject.h"

#include "vantor/io/CAttributes.h"
#include "vantor/io/SAttributeReadWriteOptions.h"

#include <gtest/gtest.h>

namespace {

using vantor::Ptr;
using vantor::io::IAttributes;
using vantor::io::SAttributeReadWriteOptions;

// An object that reaches the counted base both directly and through the exchanging interface, as
// scene nodes do, and saves one field plus, when the options ask for it, a sub-object's group.
class Saved : public vantor::io::IAttributeExchangingObject, public virtual vantor::IReferenceCounted {
public:
    explicit Saved(int& destroyed) : m_destroyed(destroyed) {}
    ~Saved() override { ++m_destroyed; }

    void serializeAttributes(IAttributes* out, SAttributeReadWriteOptions* options) const override {
        out->addVector3D("Position", position);
        if (options != nullptr && options->Flags == 2) {
            out->openGroup("Extra");
            out->addInt("Layer", layer);
            out->closeGroup();
        }
    }
    void deserializeAttributes(IAttributes* in, SAttributeReadWriteOptions* options) override {
        position = in->getVector3D("Position");
        if (options != nullptr && options->Flags == 2) {
            in->openGroup("Extra");
            layer = in->getInt("Layer");
            in->closeGroup();
        }
    }

    vantor::core::vector3df position;
    int32_t layer = 0;

private:
    // Refers to a counter in the test, which must outlive the handles because destruction writes
    // to it.
    int& m_destroyed;
};

TEST(IAttributeExchangingObject, SavesAndLoadsThroughAContainerAndKeepsOneCount) {
    int destroyed = 0;
    Ptr<Saved> original(new Saved(destroyed));
    original->position = vantor::core::vector3df(1, -2, 3);
    original->layer = 7;
    SAttributeReadWriteOptions options;
    options.Flags = 2;

    Ptr<IAttributes> attributes(new vantor::io::CAttributes);
    original->serializeAttributes(attributes.get(), &options);
    EXPECT_EQ(attributes->getCount(), 1);
    EXPECT_EQ(attributes->getGroupCount(), 1);

    Ptr<vantor::IReferenceCounted> asBase(static_cast<vantor::IReferenceCounted*>(new Saved(destroyed)));
    // The counted base is virtual, and static_cast cannot go down from a virtual base, so this has
    // to be a dynamic_cast.
    auto* copy = dynamic_cast<Saved*>(asBase.get());
    ASSERT_NE(copy, nullptr);
    Ptr<vantor::io::IAttributeExchangingObject> asExchanging(copy);
    EXPECT_EQ(copy->getReferenceCount(), 2);
    // Null options skip the group, so layer keeps its initial 0 although the container holds 7.
    copy->deserializeAttributes(attributes.get(), nullptr);
    EXPECT_EQ(copy->position, original->position);
    EXPECT_EQ(copy->layer, 0);
    copy->deserializeAttributes(attributes.get(), &options);
    EXPECT_EQ(copy->layer, 7);

    asExchanging = nullptr;
    EXPECT_EQ(destroyed, 0);
    asBase = nullptr;
    EXPECT_EQ(destroyed, 1);
}

TEST(IAttributeExchangingObject, DoesNothingUnlessOverridden) {
    class Plain : public vantor::io::IAttributeExchangingObject {};
    Ptr<Plain> plain(new Plain);
    Ptr<IAttributes> attributes(new vantor::io::CAttributes);
    // One entry beforehand lets the final count of 1 show that nothing was added or cleared.
    attributes->addInt("kept", 1);
    plain->serializeAttributes(attributes.get(), nullptr);
    plain->deserializeAttributes(attributes.get(), nullptr);
    EXPECT_EQ(attributes->getCount(), 1);
}

} // namespace
