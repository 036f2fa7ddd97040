// The state-tree file of a state set: an XML document that starts states on the layers it names and describes,
// for each blend node that game code steers, the blender record kept for it (transitions, directions, positions
// and triangles on a plane, sync points). Read once, when the component's data is created.
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Anim/ReadEngineFile.h"
#include "Anim/StateTreeText.h"
#include "Objects/Records/CComponentStateSet.h"

#include "vantor/os/Printer.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {

using vantor::core::vector2df;
using vantor::core::vector3df;

// The implicit sync points of a blend whose clips do not loop.
constexpr const char* kSyncStart = "_START_";
// The two names always go in as a pair, start first, so in a node that has them index 0 is the
// start and index 1 the end. LoadTreeBlendPosition writes the clip's duration to index 1 on that
// basis.
constexpr const char* kSyncEnd = "_END_";

bool IsNamed(const pugi::xml_node& element, const char* name) {
    return std::strcmp(element.name(), name) == 0;
}

void LogSkipped(const char* fileName, const pugi::xml_node& element, const char* why) {
    vantor::os::Printer::logf(vantor::ELL_WARNING, "State tree file %s: \"%s\" skipped: %s", fileName, element.name(),
                              why);
}

// An integer attribute; an absent or empty one reads as 0. False for a text that is no integer.
bool ReadInt(const pugi::xml_node& element, const char* name, int32_t& out) {
    // pugixml gives an empty string for an absent attribute, never null, so reading the first
    // character is valid.
    const char* text = element.attribute(name).value();
    out = 0;
    return *text == '\0' || StateTreeText::ParseInt(text, out);
}

// A real attribute; an absent or empty one reads as 0. False for a text that is no finite number.
bool ReadFloat(const pugi::xml_node& element, const char* name, float& out) {
    const char* text = element.attribute(name).value();
    out = 0.0f;
    return *text == '\0' || StateTreeText::ParseFloat(text, out);
}

// Counts only the positions stored so far, so a triangle or quad must stand after the positions it
// names. The centre added for a quad is a position too and can be named in the same way.
bool IsPosition(const CStatesSetComponent::TBlender2D& blender, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < blender.positions.size();
}

} // namespace

// Empties the record lists together, because records refer to one another by number: a child of a
// master holds the number of a directional record, which means nothing once that list is gone.
void CStatesSetComponent::ClearBlenders() {
    m_meshes.clear();
    m_blend2Ds.clear();
    m_directionals.clear();
    m_circulars.clear();
    m_masters.clear();
    m_mixers.clear();
    m_additives.clear();
    m_transitionals.clear();
    m_rootSide = -1;
}

// Hands the children of the root to their loaders in file order. That order matters: a directional
// master finds only directional nodes that stand before it. A bad element is logged and skipped,
// and the rest of the file still loads.
void CStatesSetComponent::LoadStateTree() {
    const CComponentStateSet* data = GetStateData();
    if (data == nullptr || data->stateTreeFile.empty()) {
        return;
    }
    const char* fileName = data->stateTreeFile.c_str();
    const std::vector<char> text = ReadEngineFile(fileName);
    if (text.empty()) {
        vantor::os::Printer::logf(vantor::ELL_ERROR, "State tree file not found or empty: %s", fileName);
        return;
    }
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
    const pugi::xml_node root = document.child("statetree");
    // A failed parse can leave a partial tree with a root element in it, so the parse result is
    // tested as well as the root.
    if (!parsed || !root) {
        vantor::os::Printer::logf(vantor::ELL_ERROR, "State tree file %s: %s", fileName,
                                  !parsed ? parsed.description() : "no statetree element");
        return;
    }
    // Tested once here; LoadTreeAnimator and LoadTreeNode use the animation without testing it
    // again.
    if (GetAnimation() == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "State tree file %s: the object has no animation", fileName);
        return;
    }
    for (const pugi::xml_node element : root.children()) {
        // Text between elements is a child node as well and is passed over. Elements with other
        // names are ignored without a log line.
        if (element.type() != pugi::node_element) {
            continue;
        }
        if (IsNamed(element, "animator")) {
            LoadTreeAnimator(element, fileName);
        } else if (IsNamed(element, "node")) {
            LoadTreeNode(element, fileName);
        }
    }
}

void CStatesSetComponent::LoadTreeAnimator(const pugi::xml_node& element, const char* fileName) {
    const int layer = GetAnimation()->FindLayer(element.attribute("name").value());
    if (!IsLayer(layer)) {
        LogSkipped(fileName, element, "unknown layer");
        return;
    }
    // An unknown state gives row -1, which switches nothing; the layer still keeps it through Init.
    SetState(layer, FindState(element.attribute("state").value()), 0, -1);
    m_layers[static_cast<size_t>(layer)].flags |= 1u;
}

// Works in three steps: it finds the node, adds the record its type calls for, then applies the
// child elements to that record. What depends on all the children, such as the first direction,
// comes last.
void CStatesSetComponent::LoadTreeNode(const pugi::xml_node& element, const char* fileName) {
    CAnimationComponent* animation = GetAnimation();
    const int node = animation->FindNode(element.attribute("name").value());
    if (node < 0) {
        LogSkipped(fileName, element, "unknown node");
        return;
    }
    const int32_t type = animation->GetNodeType(node);
    // Stays -1 for a type without a record. The children are still read then, since weights and
    // filters go to the node and not to a record.
    int record = -1;
    switch (type) {
    case CAnimationComponent::kNodeBlend: {
        int32_t time = 0;
        // A malformed time drops the whole node with its children; an absent one gives 0.
        if (!ReadInt(element, "time", time)) {
            LogSkipped(fileName, element, "malformed time");
            return;
        }
        record = AddTransitional(node, time);
        break;
    }
    case CAnimationComponent::kNodeMixer:
        record = AddMixer(node);
        break;
    case CAnimationComponent::kNodeAdditive:
        record = AddAdditive(node);
        break;
    case CAnimationComponent::kNodeMesh:
        record = AddMeshBlender(node);
        break;
    case CAnimationComponent::kNodeBlend2d:
        record = AddBlend2D(node);
        break;
    case CAnimationComponent::kNodeDirectional:
    case CAnimationComponent::kNodeCircular:
        // The record starts with a zero forward vector and no directions; the default_direction
        // and direction children fill it in afterwards.
        record = AddDirectional(node, type == CAnimationComponent::kNodeCircular, vector3df(0.0f, 0.0f, 0.0f), {});
        break;
    case CAnimationComponent::kNodeDirectionalMaster:
        record = AddDirectionalMaster(node, {});
        break;
    default:
        break;
    }

    // The sync names of a 2D node, fixed by its first position.
    std::vector<std::string> syncNames;
    // syncNames lives as long as this loop, so the names set by one blendPos reach the later ones
    // of the same node and no other node.
    for (const pugi::xml_node child : element.children()) {
        if (child.type() == pugi::node_element) {
            LoadTreeNodeChild(child, node, type, record, syncNames, fileName);
        }
    }

    if (type == CAnimationComponent::kNodeDirectional && record >= 0) {
        // Selects and weighs the first pair of states.
        const vector3df forward = m_directionals[static_cast<size_t>(record)].forward;
        // The pointer is to a local copy, not into the record that the call works on. This has to
        // follow the loop over the children, which supplies the directions to choose from.
        SetDirection(record, &forward);
    } else if (type == CAnimationComponent::kNodeMixer) {
        // Called after the children, when the weights and filters of the mixer have been applied.
        animation->OnMixerLoaded();
    }
}

// The order of the tests is part of the logic. Weight and filter come first because they need no
// record; the test for a negative record then shields the branches below, which use it as a list
// index. An element that does not fit the node's type falls through without effect.
void CStatesSetComponent::LoadTreeNodeChild(const pugi::xml_node& child, int node, int32_t type, int record,
                                            std::vector<std::string>& syncNames, const char* fileName) {
    const bool directional = type == CAnimationComponent::kNodeDirectional || type == CAnimationComponent::kNodeCircular;
    if (IsNamed(child, "weight")) {
        int32_t index = 0;
        float value = 0.0f;
        if (!ReadInt(child, "index", index) || !ReadFloat(child, "value", value)) {
            LogSkipped(fileName, child, "malformed number");
            return;
        }
        SetInputWeight(node, index, value);
    } else if (IsNamed(child, "filter")) {
        int32_t include = 0;
        float filter = 0.0f;
        // The value is read as a real number and cut to an integer, so 3.9 becomes 3. Converting a
        // float outside the range of int is undefined; 2147483520 is the largest float below 2^31,
        // and values from there up are refused in either sign.
        if (!ReadInt(child, "index", include) || !ReadFloat(child, "value", filter) ||
            std::fabs(filter) >= 2147483520.0f) {
            LogSkipped(fileName, child, "malformed number");
            return;
        }
        // Only the exact text "true" turns the additive flag on; an absent attribute, "1" or
        // "True" leaves it off.
        GetAnimation()->SetMixerFilter(node, include != 0, static_cast<int>(filter),
                                       std::strcmp(child.attribute("isAdditive").value(), "true") == 0);
    } else if (record < 0) {
        // The node has no record for the elements below.
    } else if (IsNamed(child, "triangle") && type == CAnimationComponent::kNodeMesh) {
        TTriangleStates triangle;
        vector2df v[3];
        if (!StateTreeText::ParseVector2(child.attribute("v1").value(), v[0]) ||
            !StateTreeText::ParseVector2(child.attribute("v2").value(), v[1]) ||
            !StateTreeText::ParseVector2(child.attribute("v3").value(), v[2])) {
            LogSkipped(fileName, child, "malformed corner");
            return;
        }
        // Corners come first as x, y pairs, then the states in the same order, so s1 belongs to
        // v1. An unknown state is stored as -1 and does not drop the triangle.
        triangle = {v[0].X, v[0].Y, v[1].X, v[1].Y, v[2].X, v[2].Y, FindState(child.attribute("s1").value()),
                    FindState(child.attribute("s2").value()), FindState(child.attribute("s3").value())};
        m_meshes[static_cast<size_t>(record)].triangles.push_back(triangle);
    } else if (IsNamed(child, "blendPos") && type == CAnimationComponent::kNodeBlend2d) {
        LoadTreeBlendPosition(child, m_blend2Ds[static_cast<size_t>(record)], syncNames, fileName);
    } else if (IsNamed(child, "blendTri") && type == CAnimationComponent::kNodeBlend2d) {
        TBlender2D& blender = m_blend2Ds[static_cast<size_t>(record)];
        int32_t indices[3];
        if (!StateTreeText::ParseIndices(child.attribute("indices").value(), indices, 3)) {
            LogSkipped(fileName, child, "malformed indices");
            return;
        }
        // Checked before storing, so each stored index has a position behind it.
        if (!std::all_of(indices, indices + 3, [&](int32_t i) { return IsPosition(blender, i); })) {
            LogSkipped(fileName, child, "names a position that does not exist");
            return;
        }
        blender.triangles.push_back({indices[0], indices[1], indices[2]});
    } else if (IsNamed(child, "blendQuad") && type == CAnimationComponent::kNodeBlend2d) {
        LoadTreeBlendQuad(child, m_blend2Ds[static_cast<size_t>(record)], fileName);
    } else if (IsNamed(child, "default_direction") && directional) {
        vector3df forward;
        if (!StateTreeText::ParseVector3(child.attribute("v").value(), forward)) {
            LogSkipped(fileName, child, "malformed vector");
            return;
        }
        // Circular and directional records sit in separate lists, and a record number is valid
        // only in the list of its own type.
        std::vector<TBlederDirectional>& list =
            type == CAnimationComponent::kNodeCircular ? m_circulars : m_directionals;
        SetDirectionalForward(list[static_cast<size_t>(record)], forward);
    } else if (IsNamed(child, "direction") && directional) {
        float angle = 0.0f;
        if (!ReadFloat(child, "angle", angle)) {
            LogSkipped(fileName, child, "malformed angle");
            return;
        }
        std::vector<TBlederDirectional>& list =
            type == CAnimationComponent::kNodeCircular ? m_circulars : m_directionals;
        // Directions are kept in file order, and one with an unknown state is still added, with
        // row -1.
        list[static_cast<size_t>(record)].directions.push_back({FindState(child.attribute("state").value()), angle});
    } else if (IsNamed(child, "directional") && type == CAnimationComponent::kNodeDirectionalMaster) {
        const int childRecord = FindDirectional(child.attribute("child").value());
        float speed = 0.0f;
        if (childRecord < 0) {
            LogSkipped(fileName, child, "the child is no directional node read before");
            return;
        }
        if (!ReadFloat(child, "speed", speed)) {
            LogSkipped(fileName, child, "malformed speed");
            return;
        }
        // The reference duration is taken now, when the child node has been read with all its
        // directions, and is stored with the child.
        m_masters[static_cast<size_t>(record)].children.push_back(
            {childRecord, speed, GetReferenceDuration(childRecord)});
    }
}

// Adds one position with its state and sync times. Positions are numbered by their order in the
// list, not by idx, which serves only to pick the position that decides whether the node is
// cyclic.
void CStatesSetComponent::LoadTreeBlendPosition(const pugi::xml_node& element, TBlender2D& blender,
                                                std::vector<std::string>& syncNames, const char* fileName) {
    int32_t idx = 0;
    vector2df place;
    if (!ReadInt(element, "idx", idx) || !StateTreeText::ParseVector2(element.attribute("pos").value(), place)) {
        LogSkipped(fileName, element, "malformed idx or pos");
        return;
    }
    const int row = FindState(element.attribute("s").value());
    const CContainerState* state = GetState(row);
    if (idx == 0) {
        blender.cyclic = state != nullptr && state->loop ? 1 : 0;
    }
    // A negative count means the names are not fixed yet; afterwards it is at least 1, so this
    // runs once per node.
    if (blender.syncCount < 0) {
        // The first position names the sync points of every position of the node.
        if (blender.cyclic == 0) {
            syncNames = {kSyncStart, kSyncEnd};
        }
        for (const pugi::xml_node sync : element.children("sync")) {
            syncNames.emplace_back(sync.attribute("name").value());
        }
        // A non-looping node with one sync "step" gets the names _START_, _END_, step and a count
        // of 3. A cyclic node without sync elements has no names but still counts 1, matching the
        // single time stored below.
        blender.syncCount = std::max<int32_t>(1, static_cast<int32_t>(syncNames.size()));
    }

    TBlender2DSync sync;
    const int32_t duration = GetStateDuration(row, 0);
    const size_t n = syncNames.size();
    if (n == 0) {
        sync.times = {duration};
    } else {
        // A point this position gives no time for stays at 0, which is also the time of the
        // implicit start.
        sync.times.assign(n, 0);
        // The implicit points, where the names have them.
        if (blender.cyclic == 0 && n >= 2) {
            sync.times[1] = duration;
        }
        for (const pugi::xml_node point : element.children("sync")) {
            int32_t time = 0;
            // Only this point is skipped; the position is still added.
            if (!ReadInt(point, "time", time)) {
                LogSkipped(fileName, point, "malformed time");
                continue;
            }
            const char* name = point.attribute("name").value();
            // Searches from the back, so of equal names the last takes the time. A name the first
            // position did not list matches nothing and is dropped.
            for (size_t i = n; i-- > 0;) {
                if (syncNames[i] == name) {
                    sync.times[i] = time;
                    break;
                }
            }
        }
    }
    // Times stay in name order, so index i means the same point in each position of the node;
    // order lists those indices by time. With times 0, 1000, 400 it becomes 0, 2, 1. The stable
    // sort keeps points of equal time in name order.
    sync.order.resize(sync.times.size());
    std::iota(sync.order.begin(), sync.order.end(), 0);
    std::stable_sort(sync.order.begin(), sync.order.end(), [&](int32_t a, int32_t b) {
        return sync.times[static_cast<size_t>(a)] < sync.times[static_cast<size_t>(b)];
    });
    blender.positions.push_back({place.X, place.Y, row, std::move(sync)});
}

// Splits a quad into four triangles around an added centre. With four positions stored and corners
// 0, 1, 2, 3 the centre is 4 and the triangles are 4-0-1, 4-1-2, 4-2-3 and 4-3-0.
void CStatesSetComponent::LoadTreeBlendQuad(const pugi::xml_node& element, TBlender2D& blender,
                                            const char* fileName) {
    TBlender2DCorners corners{};
    if (!StateTreeText::ParseIndices(element.attribute("indices").value(), corners.data(), corners.size())) {
        LogSkipped(fileName, element, "malformed indices");
        return;
    }
    // All corners are checked before the first triangle is stored, so a refused quad leaves
    // nothing behind.
    if (!std::all_of(corners.begin(), corners.end(), [&](int32_t i) { return IsPosition(blender, i); })) {
        LogSkipped(fileName, element, "names a position that does not exist");
        return;
    }
    // The index the centre will get when it is pushed at the end; nothing may be added to the
    // positions before that.
    const auto centre = static_cast<int32_t>(blender.positions.size());
    float x = 0.0f;
    float y = 0.0f;
    for (size_t k = 0; k < corners.size(); ++k) {
        const TBlender2DPos& corner = blender.positions[static_cast<size_t>(corners[k])];
        x += corner.x;
        y += corner.y;
        blender.triangles.push_back({centre, corners[k], corners[(k + 1) % corners.size()]});
    }
    // The centre is the mean of the corners: (0,0), (2,0), (2,2), (0,2) give (1,1). It has no
    // state of its own, hence -1, and keeps the corner indices where other positions keep sync
    // points. It uses up an index, so the next blendPos is numbered after it.
    blender.positions.push_back({x * 0.25f, y * 0.25f, -1, corners});
}
