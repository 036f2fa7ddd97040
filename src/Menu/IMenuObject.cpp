/*
 * Keeps a menu object's identity, finds its relatives in the tree and starts its script hooks. A
 * copy first shares its prototype's id and parent pointer, and InitClone then gives it an id of
 * its own. Touch mapping climbs the parent chain to the nearest screen, while lookups by group id
 * go through the manager. Hook names are built from the current id.
 */
#include "Menu/IMenuObject.h"

#include "Menu/CMenuContainer.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuScreen.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/CMenuWalk.h"
#include "Script/CScriptManager.h"

#include <string>
#include <utility>

namespace {

// The process-wide clone counter.
int32_t s_nextCloneId = IMenuObject::kFirstCloneId;

} // namespace

IMenuObject::IMenuObject(int32_t kind) : m_kind(kind) {}

// The parent's list of children is not touched here, and a pending destruction is not carried
// over. Clone receives this object while it is still under construction, before any derived part
// exists.
IMenuObject::IMenuObject(const IMenuObject& other)
    : m_kind(other.m_kind), m_id(other.m_id), m_templateId(other.m_templateId), m_parent(other.m_parent),
      m_enabled(other.m_enabled), m_visible(other.m_visible),
      m_visual(other.m_visual != nullptr ? other.m_visual->Clone(this) : nullptr) {}

IMenuObject::~IMenuObject() {
    CMenuWalk::Forget(*this);
    // A button that dies while its pressed animation plays would otherwise block the menu's touches.
    CMenuManager* manager = CMenuManager::Get();
    if (manager != nullptr && m_id >= 0 && manager->GetPressedButtonId() == m_id) {
        manager->SetPressedButtonId(-1);
    }
}

void IMenuObject::InitClone() {
    // Must come before the new id is stored. A copy of object 12 gets template 12 and, say, id
    // 500001; a copy of that copy still has template 12.
    m_templateId = GetTemplateId();
    m_id = s_nextCloneId++;
}

void IMenuObject::ResetCloneCounter() {
    // Living clones keep their ids, so a reset while some exist can hand out the same ids again.
    s_nextCloneId = kFirstCloneId;
}

IMenuObject* IMenuObject::FindObject(int32_t id) {
    return m_id == id ? this : nullptr;
}

IMenuObject* IMenuObject::FindObjectFromTemplate(int32_t templateId) {
    return GetTemplateId() == templateId ? this : nullptr;
}

CMenuContainer* IMenuObject::FindGroupById(int32_t id) {
    CMenuManager* manager = CMenuManager::Get();
    return manager != nullptr ? manager->FindGroup(id) : nullptr;
}

CMenuContainer* IMenuObject::FindAncestorOfKind(int32_t kind) const {
    for (CMenuContainer* ancestor = m_parent; ancestor != nullptr; ancestor = ancestor->GetParent()) {
        if (ancestor->GetKind() == kind) {
            return ancestor;
        }
    }
    return nullptr;
}

bool IMenuObject::MapTouchToScreen(float x, float y, float& outX, float& outY) const {
    // The cast relies on objects of kind kKindScreen being CMenuScreen.
    if (const auto* screen = static_cast<const CMenuScreen*>(FindAncestorOfKind(kKindScreen))) {
        return screen->MapTouch(x, y, outX, outY);
    }
    outX = x;
    outY = y;
    return true;
}

void IMenuObject::SetVisual(std::unique_ptr<CMenuSpriteAnim> visual) {
    m_visual = std::move(visual);
}

void IMenuObject::JoinParentOfRecord(int32_t id, int32_t parentId) {
    // The id is set first, so the container already sees it in AddChild. Without such a container
    // the object keeps the id and its parent is unchanged.
    SetId(id);
    if (CMenuContainer* parent = FindGroupById(parentId)) {
        parent->AddChild(this);
    }
}

bool IMenuObject::MapTouchToPixels(float x, float y, int32_t& px, int32_t& py) const {
    float mappedX = 0.0f;
    float mappedY = 0.0f;
    if (!MapTouchToScreen(x, y, mappedX, mappedY)) {
        // On a miss px and py are left untouched.
        return false;
    }
    px = static_cast<int32_t>(mappedX);
    py = static_cast<int32_t>(mappedY);
    return true;
}

ScriptRef IMenuObject::GetHookRef(const char* pattern) const {
    CScriptManager* host = CScriptManager::GetInstance();
    if (host == nullptr || pattern == nullptr) {
        return {};
    }
    std::string name = pattern;
    const size_t marker = name.find("%d");
    if (marker != std::string::npos) {
        // Only the first marker is replaced; a pattern without one is looked up as it stands.
        name.replace(marker, 2, std::to_string(m_id));
    }
    return host->GetFunctionRef(name.c_str());
}

void IMenuObject::StartHook(const ScriptRef& hook) const {
    CScriptManager* host = CScriptManager::GetInstance();
    if (host == nullptr || !hook.IsFunction()) {
        return;
    }
    host->StartThread(hook.Get(), 0, nullptr, m_id);
}
