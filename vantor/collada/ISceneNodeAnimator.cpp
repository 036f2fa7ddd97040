/*
 * Ties an animator's life on a node to one tree cookie: attaching makes and binds it, each frame's
 * call runs animate with it, and detaching unbinds it. Time moves separately through the timeline
 * controller, which also gets the events manager.
 */
#include "vantor/collada/ISceneNodeAnimator.h"

namespace vantor::collada {

void ISceneNodeAnimator::animateNode(scene::ISceneNode* /*node*/, float elapsedMs) {
    if (m_treeCookie != nullptr) {
        // The cookie outlives a detach inside the call.
        const Ptr<CAnimationTreeCookie> cookie = m_treeCookie;
        animate(elapsedMs, cookie);
    }
}

void ISceneNodeAnimator::advanceTime(float elapsedMs) {
    if (const Ptr<scene::ITimelineController> controller = getTimelineController()) {
        controller->update(elapsedMs);
    }
}

void ISceneNodeAnimator::onAttach(scene::ISceneNode* node) {
    m_treeCookie = new CAnimationTreeCookie(node, *this);
    // The local reference keeps the new cookie alive through bindTargets, even if an override
    // replaces the member with setTreeCookie.
    const Ptr<CAnimationTreeCookie> cookie = m_treeCookie;
    bindTargets(node, cookie);
}

void ISceneNodeAnimator::onDetach(scene::ISceneNode* node) {
    if (m_treeCookie == nullptr) {
        return;
    }
    const Ptr<CAnimationTreeCookie> cookie = m_treeCookie;
    unbindTargets(node, cookie);
    // The member stays set, so a later animateNode still calls animate, with a cookie that has
    // dropped its targets.
    cookie->unbindTargets();
}

void ISceneNodeAnimator::resetEventsManager(const CColladaDatabase& library) {
    const TResRef<SEventTrack> track = library.getAnimationData().get(SAnimationData::eventTrack);
    if (track) {
        const Ptr<CAnimationEventsManager> manager(
            new CAnimationEventsManager(library, track, &CAnimationEventsManager::defaultCallback, nullptr));
        // The animator's callback replaces the engine's, even when it is null.
        manager->setCallback(m_eventsCallback, m_eventsUserData);
        m_eventsManager = manager;
    } else {
        m_eventsManager = nullptr;
    }
    // Runs in both cases, so without an event track the controller is handed null in place of the
    // previous manager.
    if (const Ptr<scene::ITimelineController>& controller = getTimelineController()) {
        controller->setEventsManager(m_eventsManager.get());
    }
}

} // namespace vantor::collada
