/*
 * Postpones the deletion of menu objects while a walk is open, using a depth count and a queue
 * common to all walks. Destroy deletes at once or queues, and the destructor that brings the depth
 * back to zero empties the queue.
 */
#include "Menu/CMenuWalk.h"

#include "Menu/CMenuContainer.h"
#include "Menu/IMenuObject.h"

#include <algorithm>

CMenuWalk::CMenuWalk() {
    ++s_depth;
}

CMenuWalk::~CMenuWalk() {
    if (--s_depth == 0 && !s_pending.empty()) {
        // Destructors do not run hooks, but keep a walk open anyway so that nothing deletes under this loop.
        ++s_depth;
        DestroyPending();
        --s_depth;
    }
}

void CMenuWalk::Destroy(IMenuObject& object) {
    CMenuContainer* parent = object.GetParent();
    if (parent == nullptr || object.m_destroyPending) {
        return;
    }
    if (IsWalking()) {
        object.m_destroyPending = true;
        s_pending.push_back(&object);
        return;
    }
    parent->RemoveChild(&object);
    delete &object;
}

bool CMenuWalk::IsCondemned(const IMenuObject& object) {
    if (s_pending.empty()) {
        return false;
    }
    for (const IMenuObject* walked = &object; walked != nullptr; walked = walked->GetParent()) {
        if (walked->m_destroyPending) {
            return true;
        }
    }
    return false;
}

void CMenuWalk::Forget(IMenuObject& object) {
    if (object.m_destroyPending) {
        // The mark is set only together with the push in Destroy, so a marked object is found
        // here.
        s_pending.erase(std::find(s_pending.begin(), s_pending.end(), &object));
        object.m_destroyPending = false;
    }
}

void CMenuWalk::DestroyPending() {
    while (!s_pending.empty()) {
        IMenuObject* object = s_pending.front();
        // The object leaves the queue and loses its mark before the delete, so a Forget call for
        // it during its destruction does nothing. The loop starts from the front each time because
        // that delete may also take marked descendants out of the queue.
        s_pending.erase(s_pending.begin());
        object->m_destroyPending = false;
        if (CMenuContainer* parent = object->GetParent()) {
            parent->RemoveChild(object);
        }
        delete object;
    }
}
