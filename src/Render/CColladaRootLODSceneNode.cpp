/*
 * Groups the level nodes below a root into sets and keeps one level of a set visible, chosen by
 * squared camera distance. BuildLodSets needs the finished tree: it collects the nodes, drops
 * levels the device skips and then fills empty slots. From then on onAnimate picks a level from
 * scratch while currentLevel is -1 and otherwise steps from the current one. Removing the current
 * slot, switching off or forcing visibility sets currentLevel back to -1. A distance table holds
 * the lower bounds first and the matching upper bounds kLodLevelCount entries later, both compared
 * with squared distances.
 */
#include "Render/CColladaRootLODSceneNode.h"

#include "Scene/NodeTransform.h"

#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"

#include <algorithm>
#include <string_view>

using vantor::Ptr;
using vantor::core::vector3df;
using vantor::scene::ISceneNode;

namespace {

// The table a root uses when it was given none: no distance set, so every set stays at its first level.
const float* RootLodFallbackTable() {
    // Filled once, on the first call, and then shared by the roots that were given no table, so it
    // must stay unwritten afterwards.
    static const float* table = [] {
        static float values[kLodTableSize];
        InitLodDistanceTable(values);
        return values;
    }();
    return table;
}

// Accepts empty slots, since the slots after a set's last level hold no node.
void SetRootLodNodeVisible(const Ptr<ISceneNode>& node, bool visible) {
    if (node != nullptr) {
        node->setVisible(visible);
    }
}

// Shows a level's node and has its absolute transformation recomputed.
void ShowRootLodLevel(const Ptr<ISceneNode>& node) {
    if (node != nullptr) {
        node->setVisible(true);
        node->setFlags(node->getFlags() | vantor::scene::ESNF_TRANSFORM_CHANGED);
    }
}

} // namespace

// The pointers are kept, not owned, so their targets must outlive the root. The multiplier is read
// again on each use, so a change takes effect at the next animation step. A null margin counts as
// 0 and a null multiplier as 1.
CColladaRootLODSceneNode::CColladaRootLODSceneNode(const vantor::collada::CColladaDatabase& database,
                                                   const float* hysteresisMargin, const float* distanceMultiplier,
                                                   const float* defaultDistances)
    : CRootSceneNode(database), m_hysteresisMargin(hysteresisMargin), m_distanceMultiplier(distanceMultiplier),
      m_defaultDistances(defaultDistances != nullptr ? defaultDistances : RootLodFallbackTable()) {}

CColladaRootLODSceneNode::~CColladaRootLODSceneNode() = default;

// The result points into m_sets and goes stale when a new set makes the vector grow.
CColladaRootLODSceneNode::LodSet* CColladaRootLODSceneNode::FindLodSet(const std::string& name) {
    const auto found =
        std::find_if(m_sets.begin(), m_sets.end(), [&name](const LodSet& set) { return set.name == name; });
    return found != m_sets.end() ? &*found : nullptr;
}

// Walks depth first and leaves out the starting node itself. The order matters: a default node
// fills only the slots empty when it is met, while a numbered node met later replaces it in its
// own slot. A name that carries several levels registers the same node once for each of them.
void CColladaRootLODSceneNode::CollectLodNodes(ISceneNode* node) {
    for (ISceneNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        const std::string_view name = child->getName();
        if (IsLodNodeName(name)) {
            const std::string setName(GetLodSetName(name));
            ForEachLodLevel(name, [&](int level) { AddLodNode(setName, level, child); });
        }
        CollectLodNodes(child);
    }
}

void CColladaRootLODSceneNode::AddLodNode(const std::string& setName, int level, ISceneNode* node) {
    m_lodEnabled = true;
    LodSet* set = FindLodSet(setName);
    if (set == nullptr) {
        m_sets.emplace_back();
        set = &m_sets.back();
        set->name = setName;
        set->distances = m_defaultDistances;
    }
    // The default node takes what is free. With levels 0 and 1 already registered it fills slots 2
    // to 9.
    if (level == kLodDefaultLevel) {
        set->defaultNode = node;
        for (int slot = kLodLevelCount - 1; slot >= 0; --slot) {
            if (set->levels[slot] == nullptr) {
                set->levels[slot] = node;
            }
        }
        return;
    }
    if (level < 0 || level >= kLodLevelCount) {
        return;
    }
    set->levels[level] = node;
    float distance = 0.0f;
    // Without a distance of its own the node leaves the set's current table as it is.
    if (!ReadLodDistance(node->getUserProperties(), distance)) {
        return;
    }
    // The first distance gives the set a private table, so that writing a bound cannot change the
    // shared one. The array lives on the heap, so the distances pointer stays valid when m_sets
    // grows and moves its sets.
    if (set->ownDistances == nullptr) {
        set->ownDistances = std::make_unique<float[]>(kLodTableSize);
        InitLodDistanceTable(set->ownDistances.get());
        set->distances = set->ownDistances.get();
    }
    // The margin is worked into the bounds here, so a later change of it does not reach tables
    // already written.
    const float margin = m_hysteresisMargin != nullptr ? *m_hysteresisMargin : 0.0f;
    ApplyLodDistance(set->ownDistances.get(), level, distance, GetLodDistanceFactor(), margin);
    MakeLodTableMonotonic(set->ownDistances.get(), level);
}

// Only empties slots: the node keeps its visibility and its place in the scene. Losing the current
// slot resets currentLevel, which makes the next animation step choose again.
void CColladaRootLODSceneNode::RemoveLevel(LodSet& set, int level) {
    if (level == kLodDefaultLevel) {
        for (int slot = 0; slot < kLodLevelCount; ++slot) {
            if (set.defaultNode != nullptr && set.levels[slot] == set.defaultNode) {
                if (set.currentLevel == slot) {
                    set.currentLevel = -1;
                }
                set.levels[slot] = nullptr;
            }
        }
        set.defaultNode = nullptr;
        return;
    }
    if (level < 0 || level >= kLodLevelCount) {
        return;
    }
    if (set.currentLevel == level) {
        set.currentLevel = -1;
    }
    set.levels[level] = nullptr;
}

void CColladaRootLODSceneNode::DropLevelsBelowStartLevel(LodSet& set, int startLevel) {
    const auto filled = std::count_if(std::begin(set.levels), std::end(set.levels),
                                      [](const Ptr<ISceneNode>& node) { return node != nullptr; });
    // A set with fewer than two filled slots is left alone, so it cannot lose its only level.
    if (startLevel <= 0 || filled < 2) {
        return;
    }
    // Stops before a gap and where the slot shares the last slot's node, so a coarser level
    // remains. With levels 0, 1 and 2 filled and a start level of 5, levels 0 and 1 go; level 2
    // stays because slot 3 is empty.
    for (int i = 0; i < std::min(startLevel, kLodLevelCount - 2); ++i) {
        if (set.levels[i] == set.levels[kLodLevelCount - 1] || set.levels[i + 1] == nullptr) {
            break;
        }
        if (set.levels[i] == nullptr) {
            continue;
        }
        // This reference keeps the node alive after its slot is cleared, until it has been taken
        // out of the scene.
        const Ptr<ISceneNode> dropped = set.levels[i];
        RemoveLevel(set, i);
        // A node that still serves another level (rock_LOD0LOD1) stays in the scene for it.
        const bool stillUsed = std::any_of(std::begin(set.levels), std::end(set.levels),
                                           [&dropped](const Ptr<ISceneNode>& node) { return node == dropped; });
        if (!stillUsed) {
            dropped->remove();
        }
    }
}

void CColladaRootLODSceneNode::FillLevelGapsFromFinerLevel(LodSet& set) {
    int last = -1;
    for (int slot = 0; slot < kLodLevelCount; ++slot) {
        if (set.levels[slot] != nullptr) {
            last = slot;
        }
    }
    // Going upwards lets one node spread over a wide gap: with slots 0 and 3 filled, slot 1 takes
    // the node of slot 0 and slot 2 takes it from slot 1.
    for (int slot = 1; slot < last; ++slot) {
        if (set.levels[slot] == nullptr) {
            set.levels[slot] = set.levels[slot - 1];
        }
    }
}

void CColladaRootLODSceneNode::BuildLodSets() {
    CollectLodNodes(this);
    const int startLevel = GetLodStartLevel();
    for (LodSet& set : m_sets) {
        // Dropping must come before filling. Filled slots share nodes, so a level dropped
        // afterwards would still be in use by its neighbours and stay in the scene.
        DropLevelsBelowStartLevel(set, startLevel);
        // Missing finest levels show the first level there is.
        const auto first = std::find_if(std::begin(set.levels), std::end(set.levels),
                                        [](const Ptr<ISceneNode>& node) { return node != nullptr; });
        if (first != std::end(set.levels)) {
            std::fill(std::begin(set.levels), first, *first);
        }
        // Beyond the last level's far bound the set shows nothing: slots after it stay empty.
        FillLevelGapsFromFinerLevel(set);
    }
}

void CColladaRootLODSceneNode::onAnimate(float elapsedMs) {
    CRootSceneNode::onAnimate(elapsedMs);
    vantor::scene::CSceneManager* manager = getSceneManager();
    if (!m_lodEnabled || manager == nullptr || manager->getActiveCamera() == nullptr) {
        return;
    }
    // The camera as it stands; the root brought up to date alone.
    const vector3df camera = manager->getActiveCamera()->getAbsolutePosition();
    // The sets' offsets are measured from the root's position, so it must be current before they
    // are handled.
    updateAbsolutePositionTree(false);
    const vector3df root = getAbsolutePosition();
    for (LodSet& set : m_sets) {
        if (set.currentLevel < 0) {
            ChooseFirstLevel(set, camera, root);
        } else {
            StepLevel(set, camera, root);
        }
    }
}

// Measures from the first filled slot's node, as no level is current yet. A set without nodes
// keeps currentLevel at -1 and is tried again at the next step.
void CColladaRootLODSceneNode::ChooseFirstLevel(LodSet& set, const vector3df& camera, const vector3df& root) {
    const auto reference = std::find_if(std::begin(set.levels), std::end(set.levels),
                                        [](const Ptr<ISceneNode>& node) { return node != nullptr; });
    if (reference == std::end(set.levels)) {
        return;
    }
    UpdateNodeAbsoluteTransform(reference->get());
    const vector3df position = (*reference)->getAbsolutePosition();
    set.offset = position - root;
    const float squared = position.getDistanceFromSQ(camera);
    // The multiplier scales squared bounds: a lower bound of 100 means 10 units, and with a
    // multiplier of 4 it becomes 400, or 20 units.
    const float u = Multiplier();
    const float* table = set.distances;
    set.currentLevel = 0;
    // Searches from the coarsest level, so where two ranges overlap the coarser one wins. If no
    // range holds the distance, level 0 set above stays.
    for (int level = kLodLevelCount - 1; level >= 0; --level) {
        if (u * table[level] <= squared && squared < u * table[level + kLodLevelCount]) {
            set.currentLevel = level;
            break;
        }
    }
    // Hides every slot before showing the chosen one, because one node may fill several slots and
    // would otherwise be hidden again.
    for (int slot = kLodLevelCount - 1; slot >= 0; --slot) {
        SetRootLodNodeVisible(set.levels[slot], false);
    }
    SetRootLodNodeVisible(set.levels[set.currentLevel], true);
}

void CColladaRootLODSceneNode::StepLevel(LodSet& set, const vector3df& camera, const vector3df& root) {
    vector3df position;
    if (const Ptr<ISceneNode>& shown = set.levels[set.currentLevel]; shown != nullptr) {
        UpdateNodeAbsoluteTransform(shown.get());
        position = shown->getAbsolutePosition();
        set.offset = position - root;
    } else {
        // The current slot is empty, so the last known offset stands in for the node's position
        // and the set can still step back to a filled level.
        position = root + set.offset;
    }
    const float squared = position.getDistanceFromSQ(camera);
    const float u = Multiplier();
    const float* table = set.distances;
    // Closer than the level's lower bound: finer levels; beyond its upper bound: coarser ones. A distance on a
    // bound keeps the level.
    while (set.currentLevel > 0 && squared < u * table[set.currentLevel]) {
        // Hiding before showing keeps a node visible when both slots share it. The loop can pass
        // several levels in one step after a camera jump.
        SetRootLodNodeVisible(set.levels[set.currentLevel], false);
        --set.currentLevel;
        ShowRootLodLevel(set.levels[set.currentLevel]);
    }
    while (set.currentLevel < kLodLevelCount - 1 && squared > u * table[set.currentLevel + kLodLevelCount]) {
        SetRootLodNodeVisible(set.levels[set.currentLevel], false);
        ++set.currentLevel;
        ShowRootLodLevel(set.levels[set.currentLevel]);
    }
}

// Switching off leaves node visibility untouched, so what was shown stays shown.
void CColladaRootLODSceneNode::SetLodEnabled(bool enabled) {
    m_lodEnabled = enabled;
    if (!enabled) {
        for (LodSet& set : m_sets) {
            set.currentLevel = -1;
        }
    }
}

// While switching is on, the next animation step with an active camera chooses a level again and
// hides the others, so a lasting effect needs SetLodEnabled(false) first.
void CColladaRootLODSceneNode::SetAllLevelsVisible(bool visible) {
    for (LodSet& set : m_sets) {
        set.currentLevel = -1;
        for (int slot = kLodLevelCount - 1; slot >= 0; --slot) {
            SetRootLodNodeVisible(set.levels[slot], visible);
        }
    }
}
