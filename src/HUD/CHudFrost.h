#pragma once

#include <cstdint>
#include <memory>

class CAnimationComponent;
class CDataStream;
class CGameObject;
class CGameObjectManager;

// The HUD's frost overlay: an animated object (template 3033) that spreads over the screen and recedes
// again. Starting it plays its clip forwards so that it reaches the maximum factor F of the clip in the time
// given and holds there; stopping it plays the same part backwards over the time given, after which the
// overlay hides itself. Without the template every operation does nothing.
class CHudFrost {
public:
    static constexpr int32_t kTemplateId = 3033;

    CHudFrost();
    ~CHudFrost();

    // Makes the frost object of the library's template (once): outside every zone, at the origin, its model
    // loaded under the scene's global root, hidden, and widened (or deepened) for the screen's aspect ratio.
    void Build(CGameObjectManager* library);
    // Not running, F back to 1, the default clip and the node hidden.
    void Reset();
    // The checkpoint record: running (byte), F, layer 0's speed (floats) and time in ms (int32); nothing
    // without a frost object. A record cut short changes nothing.
    void SaveCheckpoint(CDataStream& stream) const;
    void LoadCheckpoint(CDataStream& stream);
    // The node's scale for a screen of that width over height.
    static void AspectScale(float aspect, float& x, float& z);
    void Start(int32_t ms);
    void Stop(int32_t ms);
    // Advances the overlay while it runs: forwards it holds at F of the clip, backwards it ends at the start.
    void Update(int32_t elapsedMs);

    void SetMaxFactor(float factor) { m_maxFactor = factor; }
    float GetMaxFactor() const { return m_maxFactor; }
    bool IsRunning() const { return m_running; }
    CGameObject* GetObject() const { return m_object.get(); }

private:
    // The frost object's animation with a clip on layer 0, or null.
    CAnimationComponent* Animation() const;
    // Where layer 0 stands when it plays the other way: the clip's end counts as its start.
    static void MirrorTime(CAnimationComponent& animation);

    std::unique_ptr<CGameObject> m_object;
    bool m_running = false;
    float m_maxFactor = 1.0f;
};
