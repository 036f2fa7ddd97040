#pragma once

#include <vector>

class IMenuObject;

// A walk over the menu tree: while one lives, menu objects are not deleted. Script hooks run inside
// walks (a container's Update, Draw, touch and command loops; the manager's frame) and may ask to
// destroy any widget, the one that runs the hook or a sibling still to be walked among them. Such a
// destruction only marks the object: from then on walks skip it and searches no longer find it, and it
// is removed from its parent and deleted when the outermost walk ends. Outside a walk it happens at once.
//
// Whoever drives the menus' frame (the manager, as it updates and touches its screens) keeps a walk open
// around it, so that the outermost walk never ends inside an object's own operation. Game thread only.
class CMenuWalk {
public:
    CMenuWalk();
    CMenuWalk(const CMenuWalk&) = delete;
    CMenuWalk& operator=(const CMenuWalk&) = delete;
    // The outermost walk carries out the destructions asked for during it.
    ~CMenuWalk();

    static bool IsWalking() { return s_depth > 0; }

    // Removes the object from its parent and deletes it, now or at the end of the outermost walk. An
    // object without a parent has no owner to take it from and is left alone; asking twice is once.
    static void Destroy(IMenuObject& object);
    // True when the object or one of its ancestors waits for destruction.
    static bool IsCondemned(const IMenuObject& object);
    // Called by a dying object, so that a pending destruction never reaches freed memory (an ancestor
    // deleted first takes its marked descendants with it).
    static void Forget(IMenuObject& object);

private:
    static void DestroyPending();

    static inline int s_depth = 0;
    // Marked objects in the order their destruction was asked for.
    static inline std::vector<IMenuObject*> s_pending;
};
