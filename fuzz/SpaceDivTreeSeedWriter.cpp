// Writes the seeds of the space-division tree fuzz target into the folder given: sound trees the navigation
// tools write (one leaf, a split, a deeper tree) and damaged ones (cut, a node count too many, a child past
// the nodes, axis 3, a cycle).
#include "WriteSeed.h"

#include "tools/navigation/CObjSpaceDivTreeWriter.h"

#include <string>

namespace {

STreeBlock TreeSeedBlock(uint16_t items, uint16_t root, std::vector<CObjSpaceDivTree::Node> nodes) {
    STreeBlock block;
    block.bounds = vantor::core::aabbox3df({0, 0, 0}, {10, 10, 4});
    block.itemCount = items;
    block.root = root;
    block.nodes = std::move(nodes);
    return block;
}

} // namespace

bool WriteSpaceDivTreeSeeds(const std::filesystem::path& folder) {
    constexpr uint16_t leaf = CObjSpaceDivTree::kLeaf;
    const STreeBlock oneLeaf = TreeSeedBlock(5, leaf, {});
    const STreeBlock split = TreeSeedBlock(4, 0, {{2, 0, 4.0f, 6.0f, 3, leaf, leaf}});
    const STreeBlock deep = TreeSeedBlock(6, 0,
                                          {{3, 0, 5.0f, 5.0f, 7, 1, 2}, {1, 1, 5.0f, 5.0f, 1, leaf, leaf},
                                           {5, 2, 2.0f, 2.0f, 6, leaf, leaf}});
    STreeBlock tooMany = split;
    tooMany.nodeCount = 3;
    STreeBlock childPast = deep;
    childPast.nodes[0].right = 9;
    STreeBlock axis3 = split;
    axis3.nodes[0].axis = 3;
    STreeBlock cycle = deep;
    cycle.nodes[2].left = 0;
    const std::string whole = CObjSpaceDivTreeWriter::WriteBytes(deep);
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"one_leaf.tree", CObjSpaceDivTreeWriter::WriteBytes(oneLeaf)},
        {"split.tree", CObjSpaceDivTreeWriter::WriteBytes(split)},
        {"deep.tree", whole},
        {"cut.tree", whole.substr(0, whole.size() - 7)},
        {"too_many.tree", CObjSpaceDivTreeWriter::WriteBytes(tooMany)},
        {"child_past.tree", CObjSpaceDivTreeWriter::WriteBytes(childPast)},
        {"axis3.tree", CObjSpaceDivTreeWriter::WriteBytes(axis3)},
        {"cycle.tree", CObjSpaceDivTreeWriter::WriteBytes(cycle)},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
