/*
 * Exercises a container that files each value under a small dense id and under a name at the same
 * time. Most tests register reference-counted values whose key text lives inside the value itself,
 * so a key is usable only while its value lives; others have the container copy the key. The
 * boolean given to the removal calls decides whether a value that is still referenced elsewhere
 * may be taken out.
 */
#include "vantor/core/detail/SIDedCollection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::detail::SIDedCollection;

struct Named : vantor::IReferenceCounted {
    explicit Named(std::string text) : name(std::move(text)) {}
    std::string name;
};

struct SProperties {
    int uses = 0;
};

using Registry = SIDedCollection<Ptr<Named>, uint16_t, SProperties>;

// Values that carry their own name point the key at it.
uint16_t add(Registry& registry, const char* name) {
    // The local pointer lets go on return, which leaves the registry as the only holder, so an
    // unforced remove succeeds later. Passing false means the key is not copied: it points into
    // the heap object and stays valid as long as that object does.
    Ptr<Named> value(new Named(name));
    return registry.insert(value->name.c_str(), value, false);
}

TEST(SIDedCollection, HandsOutDenseIdsAndReusesTheLowestFreedOne) {
    Registry registry;
    EXPECT_EQ(add(registry, "a"), 0);
    EXPECT_EQ(add(registry, "b"), 1);
    EXPECT_EQ(add(registry, "c"), 2);
    EXPECT_TRUE(registry.remove(1, false));
    EXPECT_EQ(registry.getCount(), 2);
    // Ids 0 and 2 are still taken, so the gap at 1 is offered first. Once "d" fills it, the next
    // free id is 3, one past the end.
    EXPECT_EQ(registry.getNextFreeId(), 1);
    EXPECT_EQ(add(registry, "d"), 1);
    EXPECT_EQ(registry.getNextFreeId(), 3);

    // Removing the last id cuts the trailing free entries.
    EXPECT_TRUE(registry.remove(2, false));
    EXPECT_EQ(registry.getSize(), 2u);
    EXPECT_TRUE(registry.remove(0, false));
    EXPECT_EQ(registry.getSize(), 2u); // id 0 is free, but id 1 still holds a value
    EXPECT_EQ(add(registry, "e"), 0);
    EXPECT_EQ(add(registry, "f"), 2);
    EXPECT_EQ(registry.getValue(1)->name, "d");

    // With no value left the entries keep their length.
    EXPECT_EQ(registry.removeAll(false), 3u);
    EXPECT_EQ(registry.getCount(), 0);
    EXPECT_EQ(registry.getSize(), 1u);
    EXPECT_EQ(add(registry, "g"), 0);
}

TEST(SIDedCollection, FindsValuesByIdAndByName) {
    Registry registry;
    add(registry, "zeta");
    add(registry, "alpha");
    add(registry, "Beta");
    EXPECT_EQ(registry.getId("alpha"), 1);
    EXPECT_EQ(registry.getId("ALPHA"), Registry::kInvalidId); // case-sensitive
    EXPECT_EQ(registry.getId("missing"), Registry::kInvalidId);
    // The change is made through one lookup and read through another, so find must hand out the
    // stored entry and not a copy.
    registry.find("zeta")->properties.uses = 3;
    EXPECT_EQ(registry.find("zeta")->properties.uses, 3);

    EXPECT_STREQ(registry.get(2).getName(), "Beta");
    EXPECT_EQ(registry.get(2).value->name, "Beta");
    // One past the last id, far past it, and the invalid marker: each reads as an unoccupied
    // entry, and even a forced remove answers false.
    for (uint16_t id : {uint16_t{3}, uint16_t{500}, Registry::kInvalidId}) {
        EXPECT_FALSE(registry.get(id).occupied) << id;
        EXPECT_EQ(registry.get(id).value, nullptr) << id;
        EXPECT_EQ(registry.getValue(id), nullptr) << id;
        EXPECT_FALSE(registry.remove(id, true)) << id;
    }

    // Name order is byte order; id order is registration order.
    std::vector<std::string> names;
    for (const auto& [name, idValue] : registry.byName()) {
        names.emplace_back(name.text);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Beta", "alpha", "zeta"}));
    EXPECT_EQ(registry.byId()[0].value->name, "zeta");
}

TEST(SIDedCollection, AValueHeldElsewhereGoesOnlyWhenForced) {
    Registry registry;
    Ptr<Named> held(new Named("held"));
    const uint16_t id = registry.insert("held", held, true);
    // One reference belongs to held and one to the registry. The one outside makes unforced
    // removal refuse and removeAll(false) report 0.
    EXPECT_EQ(held->getReferenceCount(), 2);
    EXPECT_FALSE(registry.remove(id, false));
    EXPECT_EQ(registry.removeAll(false), 0u);
    EXPECT_EQ(registry.getId("held"), id);
    EXPECT_TRUE(registry.remove(id, true));
    EXPECT_EQ(held->getReferenceCount(), 1);
    EXPECT_EQ(registry.getId("held"), Registry::kInvalidId);
}

TEST(SIDedCollection, OwnedNamesAreCopiesAndPlainValuesAreKeptWhole) {
    SIDedCollection<int> registry;
    std::string name = "speed";
    const uint16_t id = registry.insert(name.c_str(), 42, true);
    // Overwriting the caller's string shows that the key was copied on insert, since "speed" is
    // still found.
    name = "other";
    EXPECT_EQ(registry.getId("speed"), id);
    EXPECT_EQ(registry.getValue(id), 42);
    EXPECT_TRUE(registry.remove(id, false));
    EXPECT_EQ(registry.getId("speed"), SIDedCollection<int>::kInvalidId);
}

TEST(SIDedCollection, ANameRegisteredTwiceStaysFoundWhileEitherValueRemains) {
    Registry registry;
    const uint16_t first = add(registry, "twin");
    const uint16_t second = add(registry, "twin");
    EXPECT_EQ(registry.getId("twin"), first);
    EXPECT_TRUE(registry.remove(first, false));
    EXPECT_EQ(registry.getId("twin"), second);
    // The first value owned the text of its own key and is gone by now, so the name has to be read
    // from the second value's string.
    EXPECT_STREQ(registry.get(second).getName(), "twin");
    EXPECT_TRUE(registry.remove(second, false));
    EXPECT_EQ(registry.getId("twin"), Registry::kInvalidId);
    EXPECT_TRUE(registry.byName().empty());
}

} // namespace
