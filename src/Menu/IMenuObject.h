#pragma once

#include "HUD/CSprite.h"
#include "Script/ScriptRef.h"

#include <cstdint>
#include <memory>
#include <string>

class CDataStream;
class CMenuContainer;
class CMenuSpriteAnim;

namespace vantor::video {
class ITexture;
}

// The value of IMenuObject::SetKindParameter: each kind takes the field it knows (a picture its texture, a
// button its greyed-out flag) and ignores the rest.
struct SMenuKindParameter {
    vantor::video::ITexture* texture = nullptr;
    bool flag = false;
};

// The base of every object of the menus: widgets, containers (screens, lists, slides) and the 3-D menu
// objects. It holds the object's identity (record kind and id), its place in the tree (the parent
// container, not owned), the enabled and visible flags and its sprite visual (owned), and declares the
// operations through which the manager and containers load, update, draw and touch every object, hand
// it text commands and search the tree by id.
//
// Objects are made by the factory (CMenuManager::CreateMenuObject), fresh or as a copy of a prototype;
// a copy always comes back with InitClone done, so it has its own id, visual and children. Copy
// construction is for the factory alone.
//
// Menu hooks run inside walks over the tree and may destroy the objects being walked: an object is
// destroyed through CMenuWalk::Destroy (or CMenuManager::DestroyObject), never deleted by a hook
// directly. Game thread only.
class IMenuObject {
public:
    // Ids handed to copies start here; designer ids stay below it.
    static constexpr int32_t kFirstCloneId = 500001;
    // The record kind of a menu screen, whose MapTouch converts widget touch points.
    static constexpr int32_t kKindScreen = 3003;

    explicit IMenuObject(int32_t kind);
    IMenuObject& operator=(const IMenuObject&) = delete;
    virtual ~IMenuObject();

    // Reads the object's record body from the menu container. False when the record was refused (read
    // whole, logged): the caller then deletes the object, and the stream stands at the next record.
    virtual bool Load(CDataStream& stream) = 0;
    // Resolves names and indices into sprites, fonts, string ids and sound ids.
    virtual void PostLoad() {}
    // Gives the object the next id of the clone counter.
    virtual void InitClone();
    virtual void Update(int dtMs) = 0;
    virtual void Draw() {}
    // Touch points are screen pixels; (x1, y1) is the first finger, (x2, y2) the second.
    virtual void OnTouchBegan(float /*x*/, float /*y*/) {}
    virtual void OnTouchEnded(float /*x*/, float /*y*/) {}
    virtual void OnTouchMoved(float /*x*/, float /*y*/) {}
    virtual void OnTouchCancelled() {}
    virtual void OnTwoTouchBegan(float /*x1*/, float /*y1*/, float /*x2*/, float /*y2*/) {}
    virtual void OnTwoTouchEnded(float /*x1*/, float /*y1*/, float /*x2*/, float /*y2*/) {}
    virtual void OnTwoTouchMoved(float /*x1*/, float /*y1*/, float /*x2*/, float /*y2*/) {}
    // A text command: a verb and its argument, or a bare verb; unknown verbs are ignored.
    virtual void OnCommand(const std::string& /*command*/, int /*value*/) {}
    virtual void SetParent(CMenuContainer* parent) { m_parent = parent; }
    virtual void SetEnabled(bool enabled) { m_enabled = enabled; }
    virtual void SetVisible(bool visible) { m_visible = visible; }
    // The kind's own setting: a picture widget shows the texture, a button greys out by the flag; other
    // kinds ignore it.
    virtual void SetKindParameter(const SMenuKindParameter& /*parameter*/) {}
    // This object when its id matches, else null.
    virtual IMenuObject* FindObject(int32_t id);
    // This object when it is, or was copied from, the object of that designer id; else null. Copies
    // answer to their prototype's id, since InitClone gives them ids of their own.
    virtual IMenuObject* FindObjectFromTemplate(int32_t templateId);
    // Only containers answer.
    virtual CMenuContainer* FindGroup(int32_t /*id*/) { return nullptr; }

    // The container with that id anywhere in the menus (the manager's search), or null.
    static CMenuContainer* FindGroupById(int32_t id);
    // The nearest ancestor (parent, its parent, ...) of that kind, or null.
    CMenuContainer* FindAncestorOfKind(int32_t kind) const;
    // A touch point mapped onto the card of the nearest screen ancestor (CMenuScreen::MapTouch): false when
    // it misses the card. Outside a screen (an overlay) the point stays as it is.
    bool MapTouchToScreen(float x, float y, float& outX, float& outY) const;
    // The same point truncated to whole pixels.
    bool MapTouchToPixels(float x, float y, int32_t& px, int32_t& py) const;
    // Whether the pixel lies in the rectangle, all four sides included.
    static bool IsPixelInside(const SSpriteRect& rect, int32_t px, int32_t py) {
        return px >= rect.left && px <= rect.right && py >= rect.top && py <= rect.bottom;
    }

    // The next clone gets kFirstCloneId again (tests start from a known counter).
    static void ResetCloneCounter();

    int32_t GetKind() const { return m_kind; }
    int32_t GetId() const { return m_id; }
    void SetId(int32_t id) { m_id = id; }
    // The designer id this object was copied from: its own id for an object read from the menus.
    int32_t GetTemplateId() const { return m_templateId >= 0 ? m_templateId : m_id; }
    CMenuContainer* GetParent() const { return m_parent; }
    bool IsEnabled() const { return m_enabled; }
    bool IsVisible() const { return m_visible; }
    CMenuSpriteAnim* GetVisual() const { return m_visual.get(); }

protected:
    // Copies kind, id, parent and both flags; the copy gets its own clone of the visual, owned by it.
    IMenuObject(const IMenuObject& other);

    // Takes the record's id and joins the container of the parent id, when there is one.
    void JoinParentOfRecord(int32_t id, int32_t parentId);

    // Replaces the visual (owned).
    void SetVisual(std::unique_ptr<CMenuSpriteAnim> visual);

    // Script hooks are Lua globals named after the object id: the pattern's "%d" becomes the id
    // ("Obj%d_OnClick" -> "Obj12_OnClick"). The key names no function without a script host or global.
    ScriptRef GetHookRef(const char* pattern) const;
    // Starts the hook as a script thread with no arguments and this object's id as owner; a hook that
    // names no function never starts.
    void StartHook(const ScriptRef& hook) const;

private:
    friend class CMenuWalk;

    int32_t m_kind;
    int32_t m_id = -1;
    // -1 until the first InitClone, which keeps the id it replaces.
    int32_t m_templateId = -1;
    CMenuContainer* m_parent = nullptr;
    bool m_enabled = false;
    bool m_visible = true;
    std::unique_ptr<CMenuSpriteAnim> m_visual;
    // Its destruction was asked for during a walk and waits for the walk's end (CMenuWalk).
    bool m_destroyPending = false;
};
