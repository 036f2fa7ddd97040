#include "Render/CZoneSceneNode.h"

#include "Render/CBatchSegNodeMap.h"
#include "Render/CColladaRootLODSceneNode.h"
#include "Render/CCustomColladaFactory.h"
#include "Render/CVeskSceneManager.h"

#include "vantor/core/SQuantizeInfo.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialVertexAttributeMap.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <string_view>

using vantor::Ptr;
using vantor::core::vector3df;
using vantor::scene::ISceneNode;

namespace {

// What one batching run may hold per batch, in bytes.
constexpr uint32_t kZoneBatchVertexCapacity = 0x500000;
constexpr uint32_t kZoneBatchIndexCapacity = 0x100000;
// The vertex components a moved dynamic segment is rewritten with.
constexpr uint32_t kZoneSegmentUpdateMask = 0x7F90001;

bool IsZoneNodeOwnVisible(const ISceneNode& node) {
    return (node.getFlags() & vantor::scene::ESNF_VISIBLE) != 0;
}

bool IsZoneNodeFullyVisible(const ISceneNode& node) {
    constexpr uint32_t bits = vantor::scene::ESNF_VISIBLE | vantor::scene::ESNF_PARENT_VISIBLE;
    return (node.getFlags() & bits) == bits;
}

// The static group's quantisation: normals, tangents and binormals to type 0, positions and texture coordinates
// keep their types; the new buffers go to the device.
vantor::core::SQuantizeInfo ZoneStaticQuantizeInfo() {
    vantor::core::SQuantizeInfo info;
    info.normalType = 0;
    info.positionType = vantor::core::SQuantizeInfo::kKeepType;
    std::fill(std::begin(info.texCoordTypes), std::end(info.texCoordTypes), vantor::core::SQuantizeInfo::kKeepType);
    info.upload = 1;
    return info;
}

// A LOD object switches nothing itself while its levels are drawn through the batch.
void OpenZoneLodLevels(ISceneNode& node) {
    if (auto* root = dynamic_cast<CColladaRootLODSceneNode*>(&node)) {
        root->SetLodEnabled(false);
        root->SetAllLevelsVisible(true);
    }
}

} // namespace

CZoneSceneNode::CZoneSceneNode(int32_t id, const std::vector<vantor::scene::SViewFrustum>* frusta)
    : CEmptySceneNode(id), m_frusta(frusta) {
    CCustomColladaFactory& factory = CCustomColladaFactory::GetInstance();
    m_hysteresisMargin = factory.GetHysteresisPointer();
    m_distanceMultiplier = factory.GetDistanceMultiplierPointer();
    m_defaultTable = factory.GetDefaultDistanceTable();
    setAutomaticCullingType(vantor::scene::EAC_OFF);
}

CZoneSceneNode::~CZoneSceneNode() {
    m_lodSets.clear();
    DestroyBatchGroup(m_groups[kStaticGroup]);
    DestroyBatchGroup(m_groups[kDynamicGroup]);
}

bool CZoneSceneNode::onRegisterSceneNodeInternal(const void* context) {
    if (auto* manager = dynamic_cast<CVeskSceneManager*>(getSceneManager())) {
        manager->SetCurrentZone(m_frusta);
    }
    CEmptySceneNode::onRegisterSceneNodeInternal(context);
    return true;
}

void CZoneSceneNode::DestroyBatchGroup(BatchGroup& group) {
    group.batchNode = nullptr;
    group.set.Reset();
    // Swapped with empty vectors so that their storage goes too (assigning {} keeps the capacity).
    std::vector<BatchObjInfo>().swap(group.infos);
    std::vector<vantor::Ptr<vantor::scene::ISceneNode>>().swap(group.nodes);
}

void CZoneSceneNode::AddBatchObject(const Ptr<ISceneNode>& node, bool dynamic) {
    if (m_built || node == nullptr) {
        return;
    }
    BatchGroup& group = m_groups[dynamic ? kDynamicGroup : kStaticGroup];
    group.nodes.push_back(node);
    group.infos.push_back({node->getID(), 0, 0, dynamic ? 1u : 0u});
}

void CZoneSceneNode::CollectNodeVisibility(ISceneNode* node, std::vector<NodeVisibilityInfo>& infos) {
    if (node == nullptr) {
        return;
    }
    node->walkSubtree([&infos](ISceneNode& visited) {
        // The node's own bit: the one setVisible gives back after the build.
        infos.push_back({&visited, IsZoneNodeOwnVisible(visited)});
        visited.setVisible(true);
        return vantor::scene::EWalk::Continue;
    });
}

void CZoneSceneNode::BuildBatches() {
    if (m_built) {
        for (LodSet& set : m_lodSets) {
            set.currentLevel = -1;
        }
        return;
    }
    for (uint32_t group = kStaticGroup; group <= kDynamicGroup; ++group) {
        if (!m_groups[group].nodes.empty()) {
            BuildGroup(group);
        }
    }
    m_built = true;
}

void CZoneSceneNode::BuildGroup(uint32_t groupIndex) {
    BatchGroup& group = m_groups[groupIndex];
    vantor::scene::CSceneManager* manager = getSceneManager();
    std::vector<NodeVisibilityInfo> visibility;
    std::vector<ISceneNode*> drawn;
    drawn.reserve(group.nodes.size());
    for (const Ptr<ISceneNode>& node : group.nodes) {
        if (groupIndex == kDynamicGroup) {
            CollectNodeVisibility(node.get(), visibility);
        } else {
            visibility.push_back({node.get(), IsZoneNodeOwnVisible(*node)});
            node->setVisible(true);
        }
        OpenZoneLodLevels(*node);
        node->updateAbsolutePositionTree(true);
        drawn.push_back(node.get());
    }

    const Ptr<CGameBatchMesh> mesh(new CGameBatchMesh);
    CBatchSegNodeMap map;
    if (manager != nullptr) {
        vantor::video::IVideoDriver* driver = manager->getVideoDriver();
        {
            CGameBatchMeshCompiler compiler(driver, manager, mesh.get(), kZoneBatchVertexCapacity,
                                            kZoneBatchIndexCapacity, &map, nullptr, nullptr, vantor::video::EBU_STATIC,
                                            vantor::video::EBU_CLIENT_MEMORY);
            manager->compileBatches(drawn, compiler, 0);
        }
        if (mesh->getBatchCount() > 0) {
            if (groupIndex == kStaticGroup) {
                mesh->quantizeComponents(ZoneStaticQuantizeInfo(), driver);
            }
            group.segments.clear();
            group.segments.reserve(mesh->getTotalSegmentCount());
            for (size_t j = 0; j < group.nodes.size(); ++j) {
                m_firstSet = static_cast<uint32_t>(m_lodSets.size());
                group.infos[j].start = static_cast<uint16_t>(group.segments.size());
                CollectLodNodes(group.nodes[j].get(), map, groupIndex);
                group.infos[j].end = static_cast<uint16_t>(group.segments.size());
            }
            group.batchNode = Ptr<CGameBatchSceneNode>(
                new CGameBatchSceneNode(-1, driver, vantor::video::EBU_CLIENT_MEMORY, mesh, false, true));
            group.batchNode->setup();
            addChild(group.batchNode);
        }
    }
    // The nodes that were hidden are hidden again, the last made visible first; their segments follow.
    for (auto info = visibility.rbegin(); info != visibility.rend(); ++info) {
        if (!info->visible) {
            info->node->setVisible(false);
        }
    }
    CBatchSegNodeMap::SyncSegmentVisibility(map, *mesh);

    if (groupIndex == kStaticGroup) {
        // Static geometry now lives in the batch alone; its segments forget the nodes that go with the graph.
        for (const Ptr<ISceneNode>& node : group.nodes) {
            node->remove();
        }
        if (group.batchNode != nullptr) {
            CGameBatchMesh& mesh = *group.batchNode->getBatchMesh();
            for (uint32_t segment = 0; segment < mesh.getTotalSegmentCount(); ++segment) {
                mesh.getExtraData(segment)->sourceNode = nullptr;
            }
        }
    }

    group.set.Borrow(group.infos.data(), static_cast<uint32_t>(group.infos.size()));
    group.set.Sort();
    std::vector<Ptr<ISceneNode>>().swap(group.nodes);
}

void CZoneSceneNode::CollectLodNodes(ISceneNode* node, const CBatchSegNodeMap& map, uint32_t groupIndex) {
    BatchGroup& group = m_groups[groupIndex];
    const auto start = static_cast<uint16_t>(group.segments.size());
    const std::vector<uint32_t>& own = map.GetSegments(node);
    group.segments.insert(group.segments.end(), own.rbegin(), own.rend());
    for (ISceneNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        CollectLodNodes(child, map, groupIndex);
    }

    const std::string_view name = node->getName();
    if (!IsLodNodeName(name)) {
        return;
    }
    const std::string setName(GetLodSetName(name));
    const LodLevel record{start, static_cast<uint16_t>(group.segments.size()), node->getAbsolutePosition()};
    ForEachLodLevel(name, [&](int level) { AddLodNode(setName, level, record, *node, groupIndex); });
    if (LodSet* set = FindCurrentObjectSet(setName)) {
        FillLevelsFromCoarser(*set);
    }
}

CZoneSceneNode::LodSet* CZoneSceneNode::FindCurrentObjectSet(const std::string& name) {
    for (size_t i = m_lodSets.size(); i > m_firstSet; --i) {
        if (m_lodSets[i - 1].name == name) {
            return &m_lodSets[i - 1];
        }
    }
    return nullptr;
}

void CZoneSceneNode::FillLevelsFromCoarser(LodSet& set) {
    for (int level = kLodLevelCount - 1; level >= 0; --level) {
        if (!set.levels[level].SameRange(set.defaultLevel)) {
            continue;
        }
        for (int coarser = level + 1; coarser < kLodLevelCount; ++coarser) {
            if (!set.levels[coarser].SameRange(set.levels[level])) {
                set.levels[level] = set.levels[coarser];
                break;
            }
        }
    }
}

void CZoneSceneNode::AddLodNode(const std::string& setName, int level, const LodLevel& record, ISceneNode& node,
                                uint32_t groupIndex) {
    m_lodOn = true;
    LodSet* set = FindCurrentObjectSet(setName);
    if (set == nullptr) {
        LodSet& added = m_lodSets.emplace_back();
        added.name = setName;
        added.table = m_defaultTable;
        added.group = groupIndex;
        set = &added;
    }
    if (level == kLodDefaultLevel) {
        set->defaultLevel = record;
        for (LodLevel& slot : set->levels) {
            if (slot.IsEmpty()) {
                slot = record;
            }
        }
        return;
    }
    if (level < 0 || level >= kLodLevelCount) {
        return;
    }
    set->levels[level] = record;
    float distance = 0.0f;
    if (!ReadLodDistance(node.getUserProperties(), distance)) {
        return;
    }
    if (set->ownTable == nullptr) {
        set->ownTable = std::make_unique<float[]>(kLodTableSize);
        InitLodDistanceTable(set->ownTable.get());
        set->table = set->ownTable.get();
    }
    ApplyLodDistance(set->ownTable.get(), level, distance, GetLodDistanceFactor(), *m_hysteresisMargin);
    MakeLodTableMonotonic(set->ownTable.get(), level);
}

void CZoneSceneNode::onAnimate(float elapsedMs) {
    vantor::scene::CSceneManager* manager = getSceneManager();
    if (m_lodOn && manager != nullptr && manager->getActiveCamera() != nullptr) {
        updateAbsolutePosition();
        SelectLodLevels(manager->getActiveCamera()->getAbsolutePosition(), getAbsolutePosition());
    }
    CEmptySceneNode::onAnimate(elapsedMs);
}

void CZoneSceneNode::SelectLodLevels(const vector3df& camera, const vector3df& zone) {
    for (LodSet& set : m_lodSets) {
        if (set.currentLevel < 0) {
            ChooseFirstLevel(set, camera, zone);
        } else {
            StepLevel(set, camera, zone);
        }
    }
}

void CZoneSceneNode::ChooseFirstLevel(LodSet& set, const vector3df& camera, const vector3df& zone) {
    const auto first = std::find_if(std::begin(set.levels), std::end(set.levels),
                                    [](const LodLevel& level) { return !level.IsEmpty(); });
    // A set none of whose levels brought segments has nothing to show or hide.
    if (first == std::end(set.levels)) {
        return;
    }
    const vector3df position = first->position;
    set.offset = position - zone;
    const float multiplier = *m_distanceMultiplier;
    const float distance = position.getDistanceFromSQ(camera);
    int chosen = 0;
    for (int level = kLodLevelCount - 1; level >= 0; --level) {
        if (multiplier * set.table[level] <= distance && distance < multiplier * set.table[level + kLodLevelCount]) {
            chosen = level;
            break;
        }
    }
    for (int level = 0; level < kLodLevelCount; ++level) {
        SetLevelVisible(set, level, false);
    }
    SetLevelVisible(set, chosen, true);
    set.currentLevel = chosen;
}

void CZoneSceneNode::StepLevel(LodSet& set, const vector3df& camera, const vector3df& zone) {
    int level = set.currentLevel;
    vector3df position;
    if (!set.levels[level].IsEmpty()) {
        position = set.levels[level].position;
        set.offset = position - zone;
    } else {
        position = zone + set.offset;
    }
    const float multiplier = *m_distanceMultiplier;
    const float distance = position.getDistanceFromSQ(camera);
    while (level > 0 && distance < multiplier * set.table[level]) {
        SetLevelVisible(set, level, false);
        --level;
        SetLevelVisible(set, level, true);
    }
    while (level < kLodLevelCount - 1 && distance > multiplier * set.table[level + kLodLevelCount]) {
        SetLevelVisible(set, level, false);
        ++level;
        SetLevelVisible(set, level, true);
    }
    set.currentLevel = level;
}

void CZoneSceneNode::SetLevelVisible(const LodSet& set, int level, bool visible) {
    const LodLevel& record = set.levels[level];
    SetRangeVisible(m_groups[set.group], record.start, record.end, visible);
}

void CZoneSceneNode::SetRangeVisible(const BatchGroup& group, uint32_t start, uint32_t end, bool visible) {
    if (group.batchNode == nullptr) {
        return;
    }
    CGameBatchMesh& mesh = *group.batchNode->getBatchMesh();
    for (uint32_t i = start; i < end && i < group.segments.size(); ++i) {
        mesh.setSegmentVisible(group.segments[i], visible);
    }
}

void CZoneSceneNode::SetBatchObjectVisible(int32_t id, bool visible, ISceneNode* objectNode, bool dynamic) {
    const BatchGroup& group = m_groups[dynamic ? kDynamicGroup : kStaticGroup];
    const BatchObjInfo* info = FindObject(group, id);
    if (info == nullptr || group.batchNode == nullptr) {
        return;
    }
    if (visible && info->flags == 1 && objectNode != nullptr) {
        objectNode->setVisible(true);
        CGameBatchMesh& mesh = *group.batchNode->getBatchMesh();
        for (uint32_t i = info->start; i < info->end && i < group.segments.size(); ++i) {
            const ISceneNode* source = mesh.getExtraData(group.segments[i])->sourceNode;
            mesh.setSegmentVisible(group.segments[i], source != nullptr && IsZoneNodeFullyVisible(*source));
        }
        objectNode->setVisible(false);
        return;
    }
    SetRangeVisible(group, info->start, info->end, visible);
}

void CZoneSceneNode::UpdateBatchObject(int32_t id, bool update) {
    const BatchGroup& group = m_groups[kDynamicGroup];
    const BatchObjInfo* info = FindObject(group, id);
    if (info == nullptr || group.batchNode == nullptr) {
        return;
    }
    if (!update) {
        SetRangeVisible(group, info->start, info->end, false);
        return;
    }
    CGameBatchMesh& mesh = *group.batchNode->getBatchMesh();
    vantor::video::IVideoDriver* driver = getSceneManager() != nullptr ? getSceneManager()->getVideoDriver() : nullptr;
    for (uint32_t i = info->start; i < info->end && i < group.segments.size(); ++i) {
        const uint32_t segment = group.segments[i];
        const BatchSegmExtraData& record = *mesh.getExtraData(segment);
        if (record.sourceNode == nullptr || record.sourceBuffer == nullptr || driver == nullptr ||
            !IsZoneNodeFullyVisible(*record.sourceNode)) {
            mesh.setSegmentVisible(segment, false);
            continue;
        }
        const uint32_t batch = mesh.getHandle(segment).batch;
        const Ptr<vantor::video::CMaterial> material = mesh.getMaterial(batch);
        const Ptr<vantor::video::CMaterialVertexAttributeMap> maps = mesh.getMaterialVertexAttributeMap(batch);
        vantor::video::CVertexAttributeMap* attributeMap =
            maps != nullptr && material != nullptr ? maps->getAttributeMap(material->getTechnique(), 0) : nullptr;
        driver->setTransform(vantor::video::ETS_WORLD, record.sourceNode->getAbsoluteTransformation());
        mesh.updateSegmentContent(segment, *record.sourceBuffer, kZoneSegmentUpdateMask, false, material.get(),
                                  attributeMap, driver);
        mesh.setSegmentVisible(segment, true);
    }
}

void CZoneSceneNode::GetBatchObjectMaterials(int32_t id, std::vector<Ptr<vantor::video::CMaterial>>& materials,
                                             bool dynamic) const {
    const BatchGroup& group = m_groups[dynamic ? kDynamicGroup : kStaticGroup];
    const BatchObjInfo* info = FindObject(group, id);
    if (info == nullptr || group.batchNode == nullptr) {
        return;
    }
    const CGameBatchMesh& mesh = *group.batchNode->getBatchMesh();
    for (uint32_t i = info->start; i < info->end && i < group.segments.size(); ++i) {
        materials.push_back(mesh.getMaterial(mesh.getHandle(group.segments[i]).batch));
    }
}
