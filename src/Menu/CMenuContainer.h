#pragma once

#include "Menu/IMenuObject.h"

#include <cstdint>
#include <string>
#include <vector>

// The base of every menu object that holds others: screens, 2-D screens, lists, slide shows and slides.
// It owns its children (in the order they were added), passes loading, updates, drawing, touches, text
// commands and the enabled state down to them, answers searches by id for its whole subtree (itself
// first, then depth first), and keeps a queue of text commands that reach its children at its next
// Update.
//
// Every loop over the children is a menu walk (CMenuWalk): a child added during it waits for the next
// walk, a child removed during it leaves an empty slot until the walk ends, and a child or subtree whose
// destruction was asked for is skipped and deleted when the outermost walk ends.
class CMenuContainer : public IMenuObject {
public:
    // A frame that a child hands to the container for its additive pass.
    struct TAdditiveFrames {
        CMenuSpriteAnim* visual = nullptr;
        int32_t frame = 0;
        int32_t x = 0;
        int32_t y = 0;
    };

    explicit CMenuContainer(int32_t kind);
    // Deletes every child.
    ~CMenuContainer() override;

    // Reads nothing: derived containers read their records.
    bool Load(CDataStream& stream) override;
    void PostLoad() override;
    // A new id for this container, then for each child in order (its subtree depth first).
    void InitClone() override;
    // The queued commands reach every child (value 0), then every child updates.
    void Update(int dtMs) override;
    // Draws the enabled children; each widget tests its own visible flag.
    void Draw() override;
    // Touches reach every child without a hit test: each widget decides whether a touch is its own.
    void OnTouchBegan(float x, float y) override;
    void OnTouchEnded(float x, float y) override;
    void OnTouchMoved(float x, float y) override;
    void OnTouchCancelled() override;
    void OnTwoTouchBegan(float x1, float y1, float x2, float y2) override;
    void OnTwoTouchEnded(float x1, float y1, float x2, float y2) override;
    void OnTwoTouchMoved(float x1, float y1, float x2, float y2) override;
    // Reaches every child with value 0.
    void OnCommand(const std::string& command, int value) override;
    // Reaches the whole subtree; SetVisible does not.
    void SetEnabled(bool enabled) override;
    IMenuObject* FindObject(int32_t id) override;
    IMenuObject* FindObjectFromTemplate(int32_t templateId) override;
    CMenuContainer* FindGroup(int32_t id) override;
    // Appends the object and becomes its parent; nothing when it is a child already.
    virtual void AddChild(IMenuObject* object);
    // Takes the object out (the first occurrence); it is not deleted and keeps its parent pointer.
    virtual void RemoveChild(IMenuObject* object);

    // Appends the text to the commands for the next Update.
    void QueueCommand(const std::string& command);

    // The children in order. Holds null entries only while the container is being walked.
    const std::vector<IMenuObject*>& GetChildren() const { return m_children; }
    std::vector<TAdditiveFrames>& GetAdditiveFrames() { return m_additiveFrames; }
    const std::vector<std::string>& GetPendingCommands() const { return m_pendingCommands; }

protected:
    // Copies the additive frames and the queued commands; the children are copied one by one by the
    // factory, each becoming this copy's child (their ids follow with InitClone).
    CMenuContainer(const CMenuContainer& other);

    // Hands over the queued commands and empties the queue (a screen runs them itself).
    std::vector<std::string> TakePendingCommands() {
        std::vector<std::string> commands;
        commands.swap(m_pendingCommands);
        return commands;
    }

private:
    // Runs visit(child) for every child present when the walk began and neither removed nor condemned.
    template <class Visit> void WalkChildren(Visit&& visit);
    // The end of a walk of this container: empty slots left by removals are closed.
    void EndWalk();

    std::vector<TAdditiveFrames> m_additiveFrames;
    std::vector<IMenuObject*> m_children;
    std::vector<std::string> m_pendingCommands;
    // Walks of this container under way (nested when a hook walks it again).
    int m_walkDepth = 0;
    bool m_hasEmptySlots = false;
};
