/*
 * Forwards menu events down a tree of owned objects while letting the handlers change that tree.
 * Loading, updates, drawing, touches and commands go through WalkChildren, which shares
 * m_walkDepth and m_hasEmptySlots with RemoveChild and EndWalk so that indices stay valid until
 * the outermost walk of the container ends. Searches and InitClone loop over the list directly and
 * skip empty slots themselves.
 */
#include "Menu/CMenuContainer.h"

#include "Menu/CMenuWalk.h"
#include "Menu/MenuObjectFactory.h"

#include <algorithm>
#include <utility>

CMenuContainer::CMenuContainer(int32_t kind) : IMenuObject(kind) {}

// The source may be copied in the middle of a walk, so empty slots and condemned children are left
// out. The walk depth and the slot flag are not taken over: the copy starts with no walk under
// way.
CMenuContainer::CMenuContainer(const CMenuContainer& other)
    : IMenuObject(other), m_additiveFrames(other.m_additiveFrames), m_pendingCommands(other.m_pendingCommands) {
    m_children.reserve(other.m_children.size());
    for (IMenuObject* child : other.m_children) {
        if (child == nullptr || CMenuWalk::IsCondemned(*child)) {
            continue;
        }
        // A child for which the factory returns null is dropped, so the copy can have fewer
        // children than the source.
        if (IMenuObject* copy = CopyMenuObject(*child)) {
            copy->SetParent(this);
            m_children.push_back(copy);
        }
    }
}

CMenuContainer::~CMenuContainer() {
    for (IMenuObject*& child : m_children) {
        delete child;
        // A later child's destructor that reaches this list then meets null instead of a deleted
        // object.
        child = nullptr;
    }
}

template <class Visit> void CMenuContainer::WalkChildren(Visit&& visit) {
    // Declared first, so that destructions asked for during the loop wait until this container's own
    // bookkeeping below is done.
    CMenuWalk walk;
    // From here on RemoveChild only empties slots, so the list cannot shrink below the count taken
    // next.
    ++m_walkDepth;
    // Children added during the walk wait for the next one.
    const size_t count = m_children.size();
    for (size_t i = 0; i < count; ++i) {
        // Read by index each time, because a visit that adds a child can reallocate the vector and
        // would invalidate an iterator.
        IMenuObject* child = m_children[i];
        if (child == nullptr || CMenuWalk::IsCondemned(*child)) {
            continue;
        }
        visit(*child);
    }
    EndWalk();
}

// Only the outermost walk closes the gaps. If B leaves A, B, C during a nested walk, the list
// stays A, null, C when the inner walk ends, since the outer one still counts by index, and
// becomes A, C when the outer one ends.
void CMenuContainer::EndWalk() {
    if (--m_walkDepth == 0 && m_hasEmptySlots) {
        m_children.erase(std::remove(m_children.begin(), m_children.end(), nullptr), m_children.end());
        m_hasEmptySlots = false;
    }
}

bool CMenuContainer::Load(CDataStream& /*stream*/) {
    return true;
}

void CMenuContainer::PostLoad() {
    WalkChildren([](IMenuObject& child) { child.PostLoad(); });
}

void CMenuContainer::InitClone() {
    IMenuObject::InitClone();
    for (IMenuObject* child : m_children) {
        if (child != nullptr) {
            child->InitClone();
        }
    }
}

void CMenuContainer::Update(int dtMs) {
    // One walk around both passes: nothing is deleted before this container is done with its members.
    CMenuWalk walk;
    if (!m_pendingCommands.empty()) {
        // Taken out first: a command that queues another keeps it for the next Update.
        std::vector<std::string> commands;
        commands.swap(m_pendingCommands);
        // Each command reaches all children before the next one starts. Every command is a walk of
        // its own, so a child added by the first command already receives the second, and is
        // updated below in the same call.
        for (const std::string& command : commands) {
            WalkChildren([&command](IMenuObject& child) { child.OnCommand(command, 0); });
        }
    }
    WalkChildren([dtMs](IMenuObject& child) { child.Update(dtMs); });
}

void CMenuContainer::Draw() {
    WalkChildren([](IMenuObject& child) {
        // Drawing is the only pass that tests the enabled state here; updates, touches and
        // commands also reach disabled children.
        if (child.IsEnabled()) {
            child.Draw();
        }
    });
}

void CMenuContainer::OnTouchBegan(float x, float y) {
    WalkChildren([x, y](IMenuObject& child) { child.OnTouchBegan(x, y); });
}

void CMenuContainer::OnTouchEnded(float x, float y) {
    WalkChildren([x, y](IMenuObject& child) { child.OnTouchEnded(x, y); });
}

void CMenuContainer::OnTouchMoved(float x, float y) {
    WalkChildren([x, y](IMenuObject& child) { child.OnTouchMoved(x, y); });
}

void CMenuContainer::OnTouchCancelled() {
    WalkChildren([](IMenuObject& child) { child.OnTouchCancelled(); });
}

void CMenuContainer::OnTwoTouchBegan(float x1, float y1, float x2, float y2) {
    WalkChildren([=](IMenuObject& child) { child.OnTwoTouchBegan(x1, y1, x2, y2); });
}

void CMenuContainer::OnTwoTouchEnded(float x1, float y1, float x2, float y2) {
    WalkChildren([=](IMenuObject& child) { child.OnTwoTouchEnded(x1, y1, x2, y2); });
}

void CMenuContainer::OnTwoTouchMoved(float x1, float y1, float x2, float y2) {
    WalkChildren([=](IMenuObject& child) { child.OnTwoTouchMoved(x1, y1, x2, y2); });
}

void CMenuContainer::OnCommand(const std::string& command, int /*value*/) {
    WalkChildren([&command](IMenuObject& child) { child.OnCommand(command, 0); });
}

// The children's own states are overwritten, not remembered: a child switched off by itself comes
// back on when its container is enabled.
void CMenuContainer::SetEnabled(bool enabled) {
    IMenuObject::SetEnabled(enabled);
    WalkChildren([enabled](IMenuObject& child) { child.SetEnabled(enabled); });
}

// If several objects share the id, the first in depth-first order wins; a child's whole subtree is
// searched before its next sibling.
IMenuObject* CMenuContainer::FindObject(int32_t id) {
    if (GetId() == id) {
        return this;
    }
    for (IMenuObject* child : m_children) {
        if (child == nullptr || CMenuWalk::IsCondemned(*child)) {
            continue;
        }
        if (IMenuObject* found = child->FindObject(id)) {
            return found;
        }
    }
    return nullptr;
}

IMenuObject* CMenuContainer::FindObjectFromTemplate(int32_t templateId) {
    if (GetTemplateId() == templateId) {
        return this;
    }
    for (IMenuObject* child : m_children) {
        if (child == nullptr || CMenuWalk::IsCondemned(*child)) {
            continue;
        }
        if (IMenuObject* found = child->FindObjectFromTemplate(templateId)) {
            return found;
        }
    }
    return nullptr;
}

CMenuContainer* CMenuContainer::FindGroup(int32_t id) {
    if (GetId() == id) {
        return this;
    }
    for (IMenuObject* child : m_children) {
        if (child == nullptr || CMenuWalk::IsCondemned(*child)) {
            continue;
        }
        if (CMenuContainer* found = child->FindGroup(id)) {
            return found;
        }
    }
    return nullptr;
}

// The container owns the object from here on and deletes it in its destructor. Refusing one
// already in the list keeps it from being visited, and later deleted, twice.
void CMenuContainer::AddChild(IMenuObject* object) {
    if (object == nullptr || std::find(m_children.begin(), m_children.end(), object) != m_children.end()) {
        return;
    }
    object->SetParent(this);
    m_children.push_back(object);
}

void CMenuContainer::RemoveChild(IMenuObject* object) {
    const auto found = std::find(m_children.begin(), m_children.end(), object);
    // Null is tested on its own because the search for it can succeed, by matching an empty slot
    // left during a walk.
    if (object == nullptr || found == m_children.end()) {
        return;
    }
    if (m_walkDepth > 0) {
        // The walk under way goes by index: the slot stays until it ends.
        *found = nullptr;
        m_hasEmptySlots = true;
        return;
    }
    // The remaining children keep their order, and the caller now has to delete the object or add
    // it elsewhere.
    m_children.erase(found);
}

void CMenuContainer::QueueCommand(const std::string& command) {
    m_pendingCommands.push_back(command);
}
