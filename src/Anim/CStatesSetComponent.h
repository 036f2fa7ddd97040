#pragma once

#include "Events/IEventRecv.h"
#include "Objects/CHandleTable.h"
#include "Objects/CListenerSet.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"
#include "Script/ScriptRef.h"
#include "Sound/CSoundManager.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector2d.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

class CAnimationComponent;
class CComponentStateSet;
namespace pugi {
class xml_node;
}
struct CContainerState;
struct CContainerStateAnimation;

// The behaviour of component type id 14: the state machine through which game code animates an object.
// Its data lists named states; a state plays one of its clip variants on a layer of the owner's animation
// component, counts its repeats when the clip ends, then tells its state-end listeners (message 17 with
// {layer}) and moves on to its next state. While a variant plays, the timed events of its tracks fire:
// game events go to the track-event listeners as message 9 with {id, value, layer}, sounds play at the
// owner, script hooks start threads and effects come from the level's pools. Weapons, doors, actors and
// scripts drive it: FindState once, then SetState whenever the object should change what it does.
class CStatesSetComponent : public IComponent, public IEventRecv {
public:
    // Message 17's parameter block: the state of the layer has finished.
    struct SStateEnd {
        int32_t layer;
    };
    // Message 9's parameter block: a game event of the playing variant's tracks.
    struct STrackEvent {
        int32_t id;
        int32_t value;
        int32_t layer;
    };
    static constexpr int kMessageClipEnd = 0;
    static constexpr int kMessageTrackEvent = 9;
    static constexpr int kMessageStateEnd = 17;

    // Set by SetState flags: 1 always restarts (as 0 does), 2 lets a same-named unfinished clip continue.
    static constexpr uint32_t kSetStateContinue = 2;
    // End modes of a state that replays.
    static constexpr int32_t kEndRewind = 0;
    static constexpr int32_t kEndNextVariant = 2;

    // One record per layer of the animation component.
    struct TLayerState {
        int32_t current = -1;
        int32_t previous = -1;
        int32_t variant = -1;
        int32_t clip = -1;
        // The earliest clip time whose track events have not fired yet.
        int32_t cursor = 0;
        int32_t repeatsLeft = 0;
        // Bit 0: assigned by the state-tree file (Init keeps it).
        uint32_t flags = 0;
        // Set by every SetState on the layer; cleared just before the state-end notification.
        bool changed = false;
    };
    // A sound started by a track event. The state row is kept whole (rows past 255 stop their sounds too).
    struct TSoundData {
        int64_t emitter = CSoundManager::kNoEmitter;
        int32_t soundId = -1;
        float fadeOut = 0.0f;
        int32_t stateRow = -1;
        // Bit 0: stop when that state is left; bit 1: pause and resume with paralysis.
        uint8_t flags = 0;
    };
    static constexpr uint8_t kSoundStopOnLeave = 1;
    static constexpr uint8_t kSoundPauseWithParalysis = 2;
    // An effect started by a track event, kept by handle: its pool may take it back.
    struct TEffectData {
        EffectHandle effect;
        int32_t stateRow = -1;
        int32_t track = 0;
        int32_t event = 0;
    };

    explicit CStatesSetComponent(CGameObject* owner);
    ~CStatesSetComponent() override;
    static IComponent* Create(CGameObject* owner) { return new CStatesSetComponent(owner); }

    // The data (its own, the template's, or that of the one linked template), the script hooks, the effect
    // pools and one layer record per layer of the animation component.
    void CreateData(CDataStream* stream) override;
    // Clears the layers the state tree did not assign, then OnNodesChanged.
    void Init() override;
    // Back to the default state on layer 0, cycle counters 0, speed factor 1.
    void OnNodesChanged() override;
    // Stops hearing paralysis.
    void Reset() override;
    // Removes finished effects, fires the track events of the active layers, drops sounds that ended.
    void Update(int elapsedMs) override;
    // 0: a layer's clip ended ({clip, layer}); 18: the script commands "open" and "close".
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return COMPONENT_STATE_SET; }
    // Hears paralysis (events 49 and 50).
    void OnSceneNodeLoaded() override;
    // Stops the state effects, gives them to the effects manager and stops hearing paralysis.
    void OnSceneNodeUnloaded() override;
    // 49 pauses the paralysis-flagged sounds, 50 resumes them.
    void OnEvent(const EventRecord* event, EventManager* sender) override;

    // --- State control ---------------------------------------------------------------------------------

    // Switches a layer to a state row; nothing for a row or layer out of range or a given variant the
    // state lacks. Flags 0 or 1 restart the clip; with flag 2 a same-named unfinished clip continues. A
    // variant below 0 lets the state choose (in turn or at random).
    void SetState(int layer, int row, uint32_t flags, int variant);
    // SetState(layer, row, 0, -1) with the first state of that name (case ignored); unknown: nothing.
    void SetStateByName(int layer, const char* name);
    // With a root transitional blender flips its side and sets the state there; else on layer 0.
    void ToggleTransition(int row);
    // Layer to plays from's clip at from's time and speed, paused, and takes from's record.
    void CopyLayer(int from, int to);
    // The state finishes at the next clip end.
    void ClearRepeatCount(int layer);
    // Every layer with a state and a variant plays at factor times its variant's speed.
    void SetSpeedFactor(float factor);
    float GetSpeedFactor() const { return m_speedFactor; }
    void SetLayerSpeed(int layer, float factor);

    // --- Queries ---------------------------------------------------------------------------------------

    // The first row whose name matches without regard to case and, with a filter, whose state id equals
    // filter[0] and value filter[1] (-1 matches anything); -1 when none.
    int FindState(const char* name, const int32_t* filter = nullptr) const;
    // The first row of the state id; -1 gives row 0 (or -1 for an empty table); -1 when none.
    int FindStateByIndex(int stateId) const;
    // The first row matching {state id, value} with -1 wildcards; null gives row 0 (-1 for an empty table).
    int FindStateByIndexPair(const int32_t* filter) const;
    int GetCurrentState(int layer) const;
    int GetLayerState(int layer, int* outVariant) const;
    int GetPreviousState(int layer) const;
    const CContainerState* GetCurrentStateData(int layer) const;
    // The state id (the designer's number) of the current or previous state; -1 without one.
    int GetCurrentStateId(int layer) const;
    int GetPreviousStateId(int layer) const;
    // The next-state row of the current state; -1 without one.
    int GetCurrentStateNext(int layer) const;
    bool IsCurrentStateLooping(int layer) const;
    bool StateHasFlags(int row, int mask) const;
    // The duration of the variant's clip in ms; -1 when the row, variant or clip name is unknown.
    int GetStateDuration(int row, int variant) const;
    int FindLayer(const char* name) const;
    // The root node's displacement over the first variant's clip, status 0; a zero vector and status -1 for a
    // bad row, a state without variants or an unknown clip.
    void GetStateRootMotion(int row, vantor::core::vector3df* outDelta, int* outStatus) const;
    const CContainerState* GetState(int row) const;
    int GetStateCount() const;
    int GetLayerCount() const { return static_cast<int>(m_layers.size()); }
    const TLayerState* GetLayerRecord(int layer) const;
    int GetRootSide() const { return m_rootSide; }

    // --- Track events ----------------------------------------------------------------------------------

    // Fires the events of the layer's variant that lie between its cursor and the layer's time and moves
    // the cursor past that time.
    void FireTrackEvents(int layer);
    // Fires only the game events of that window; the cursor stays.
    void FireGameEvents(int layer);
    // Stops every state sound with its fade time.
    void StopSounds();
    // The start of the first game event of that id in the variant's tracks over the variant's speed (ms),
    // its value in outValue; -1 when there is none, or for a speed of 0.
    int GetStateEventTime(int row, int variant, int eventId, int* outValue) const;
    const std::vector<TSoundData>& GetStateSounds() const { return m_sounds; }
    const std::vector<TEffectData>& GetStateEffects() const { return m_effects; }
    // The seed of the stream from which the sound of an event with several names is drawn.
    static void SeedSoundPicks(uint32_t seed);

    // The state of a layer has come to the end of its clip (what message 0 reports).
    void OnClipEnd(int layer);
    // Message 9 with {id, value, layer} to every enabled track-event listener.
    void TellTrackEvent(int32_t id, int32_t value, int32_t layer);

    // --- Blenders (CStatesSetBlenders.cpp) ---------------------------------------------------------------
    // One record per blend node that game code steers; built once, when the state tree is read. A record
    // index of -1 or past its list does nothing (reads answer 0).

    // Cross-fades input 0 and input 1 of its node over time.
    struct TBlederTransitional {
        int32_t node = -1;
        int32_t layer0 = -1;
        int32_t layer1 = -1;
        int32_t duration = 0;
        // The tree file's "time"; 0 when absent.
        int32_t configuredDuration = 0;
        // From input 0 (0) towards input 1 (duration).
        int32_t elapsed = 0;
        // 1 towards input 1, -1 back towards input 0, 0 idle.
        int32_t direction = 0;
    };
    // Fades input 1 of its node towards a target weight.
    struct TBlederMixer {
        int32_t node = -1;
        int32_t remainingFade = 0;
        float targetWeight = 0.0f;
    };
    struct TBlenderAdditiveChild {
        int32_t remainingFade = 0;
        float targetWeight = 0.0f;
    };
    // Fades any input of its node; one child per input.
    struct TBlenderAdditive {
        int32_t node = -1;
        std::vector<TBlenderAdditiveChild> children;
    };
    struct TDirectionState {
        int32_t stateRow = -1;
        float angle = 0.0f;
    };
    // Weighs the two states whose angles enclose a direction (directional and circular nodes).
    struct TBlederDirectional {
        int32_t node = -1;
        int32_t layerA = -1;
        int32_t layerB = -1;
        vantor::core::vector3df forward;
        // Forward turned by -90 degrees about z.
        vantor::core::vector3df side;
        // In ascending angle.
        std::vector<TDirectionState> directions;
    };
    struct TDirectionalMasterChild {
        // Index in the directional list.
        int32_t directional = -1;
        float speedThreshold = 0.0f;
        // Clip duration (ms) of the first variant of the child's first direction state; -1 when unknown.
        int32_t referenceDuration = -1;
    };
    // Drives several directional records by a speed value, keeping their clip cycles in step.
    struct TBlederDirectionalMaster {
        int32_t node = -1;
        float currentValue = 0.0f;
        // In ascending threshold.
        std::vector<TDirectionalMasterChild> children;
    };
    // A triangle of a mesh blender: three corners on the blend plane and the state each corner plays.
    struct TTriangleStates {
        float v1x = 0.0f;
        float v1y = 0.0f;
        float v2x = 0.0f;
        float v2y = 0.0f;
        float v3x = 0.0f;
        float v3y = 0.0f;
        // State rows; -1 when the file names no known state.
        int32_t s1 = -1;
        int32_t s2 = -1;
        int32_t s3 = -1;
    };
    // Weighs the three inputs of its node by a point's place in the triangle that holds it (or the nearest).
    struct TBlederMesh {
        int32_t node = -1;
        int32_t layer0 = -1;
        int32_t layer1 = -1;
        int32_t layer2 = -1;
        std::vector<TTriangleStates> triangles;
    };
    // Where a real position's clip passes each sync point of its blender.
    struct TBlender2DSync {
        // Clip time (ms) of each sync point.
        std::vector<int32_t> times;
        // The sync point indices by ascending time.
        std::vector<int32_t> order;
    };
    // The four corner positions of a quad's centre.
    using TBlender2DCorners = std::array<int32_t, 4>;
    // A position of a 2D blender: a state on the plane with its sync times, or the centre of a quad.
    struct TBlender2DPos {
        float x = 0.0f;
        float y = 0.0f;
        // -1 for a quad centre, and for a position whose state the file does not know.
        int32_t stateRow = -1;
        std::variant<TBlender2DSync, TBlender2DCorners> place;

        const TBlender2DSync* GetSync() const { return std::get_if<TBlender2DSync>(&place); }
        const TBlender2DCorners* GetCorners() const { return std::get_if<TBlender2DCorners>(&place); }
    };
    struct TBlender2DTri {
        int32_t i0 = 0;
        int32_t i1 = 0;
        int32_t i2 = 0;
    };
    // Weighs up to four inputs of its node by a point among positions joined into triangles and quads, and
    // keeps the inputs' clips in step through their sync points.
    struct TBlender2D {
        int32_t node = -1;
        std::array<int32_t, 4> layers{-1, -1, -1, -1};
        // The input (0 to 3) with the largest weight after the last update, and the position it played.
        int32_t dominantCorner = 0;
        int32_t dominantPosition = 0;
        // The triangle of the last update; -1 none.
        int32_t currentTriangle = -1;
        std::vector<TBlender2DPos> positions;
        std::vector<TBlender2DTri> triangles;
        // Sync points shared by all positions (at least 1); -1 until the first position is read.
        int32_t syncCount = -1;
        // The clips loop: no implicit start and end sync points.
        int32_t cyclic = 0;
    };

    // NPC command types sent by the blenders to the peers of a networked NPC (transitions go through the
    // session's own queueing calls).
    static constexpr int32_t kNpcCommandResetDirectional = 10;
    static constexpr int32_t kNpcCommandMixerWeight = 27;

    // Record builders for the state-tree reader: each takes the node's layers from the animation
    // component and answers the new record's index (-1 for a node the animation lacks).
    int AddTransitional(int node, int32_t configuredDurationMs);
    int AddMixer(int node);
    int AddAdditive(int node);
    // Type 6 (directional) or 8 (circular) nodes; forward is normalised here. Without directions the record
    // blends nothing.
    int AddDirectional(int node, bool circular, const vantor::core::vector3df& forward,
                       std::vector<TDirectionState> directions);
    // The children's reference durations are taken from their directionals' first states.
    int AddDirectionalMaster(int node, std::vector<TDirectionalMasterChild> children);
    // The forward, normalised unless it is the zero vector, and the side derived from it.
    static void SetDirectionalForward(TBlederDirectional& record, const vantor::core::vector3df& forward);

    // The first record of that node name (the last for additives); -1 when none.
    int FindTransitional(const char* name) const;
    int FindMixer(const char* name) const;
    int FindAdditive(const char* name) const;
    int FindDirectional(const char* name) const;
    int FindCircular(const char* name) const;
    int FindDirectionalMaster(const char* name) const;

    // durationMs < 0 keeps the last duration; else the transition continues from the present mix.
    void StartTransition(int t, int direction, int durationMs, int sync);
    void SetTransitionWeight(int t, float w, int sync);
    int GetTransitionDirection(int t) const;
    float GetTransitionProgress(int t) const;
    // The weight of input 1, as the AI rigs read it: the progress under its other name.
    float GetTransitionWeight(int t) const { return GetTransitionProgress(t); }
    void UpdateTransitionals(int ms);
    // fadeMs > 0 fades input 1 to w; else sets it at once and cancels a running fade.
    void SetMixerWeight(int m, float w, int fadeMs);
    float GetMixerWeight(int m) const;
    void UpdateMixers(int ms);
    void UpdateAdditives(int ms);
    void SetDirection(int d, const vantor::core::vector3df* dir);
    void SetDirectionalSpeed(int d, float speed);
    void SetDirectionalChild(int d, int entry, int row);
    void ResetDirectional(int d);
    void SetCircularDirection(int c, const vantor::core::vector3df* dir);
    void SetMasterSpeed(int m, float value);
    void SetMasterDirection(int m, const vantor::core::vector3df* dir);

    // --- The state-tree file (CStatesSetTree.cpp) ---------------------------------------------------------

    // Reads the data's state-tree file: states for the layers it names (kept by Init), blend weights and mixer
    // filters, and a blender record per node it describes. A file that cannot be read or parsed changes
    // nothing; an element it cannot use is skipped with a log line.
    void LoadStateTree();

    // --- Mesh and 2D blenders (CStatesSetBlend2D.cpp; builders and look-ups in CStatesSetBlenders.cpp) ------

    int AddMeshBlender(int node);
    int AddBlend2D(int node);
    // The first record of that node name; -1 when none.
    int FindMeshBlender(const char* name) const;
    int FindBlend2D(const char* name) const;
    // Weighs the mesh's inputs by the triangle holding p (the first in file order), else the nearest one, and
    // starts the corners' states again.
    void SetMeshBlendPosition(int mesh, const vantor::core::vector2df* p);
    // Weighs the inputs by the triangle holding p (the current one while it does, else the last in file
    // order), else the nearest; switches the inputs' states when the triangle changes and places and speeds
    // their clips so that all reach the next sync point together.
    void SetBlend2DPosition(int b, const vantor::core::vector2df* p);
    // Forgets the current triangle: the next update starts every clip at sync point 0. Null for a bad index.
    TBlender2D* ResetBlend2D(int b);
    // The layer of the input with the largest weight; ties go to the later input. -1 for a bad index.
    int PickBlend2DCorner(int b) const;
    std::vector<TBlederMesh>& GetMeshBlenders() { return m_meshes; }
    std::vector<TBlender2D>& GetBlend2Ds() { return m_blend2Ds; }

    std::vector<TBlederTransitional>& GetTransitionals() { return m_transitionals; }
    std::vector<TBlederMixer>& GetMixers() { return m_mixers; }
    std::vector<TBlenderAdditive>& GetAdditives() { return m_additives; }
    std::vector<TBlederDirectional>& GetDirectionals() { return m_directionals; }
    std::vector<TBlederDirectional>& GetCirculars() { return m_circulars; }
    std::vector<TBlederDirectionalMaster>& GetDirectionalMasters() { return m_masters; }

    CListenerSet& GetTrackEventListeners() { return m_trackEventListeners; }
    CListenerSet& GetStateEndListeners() { return m_stateEndListeners; }

private:
    // The function key of a script event of the data, made from its hook by CreateData.
    struct TScriptHook {
        int32_t row;
        int32_t variant;
        int32_t track;
        int32_t event;
        ScriptRef key;
    };

    const CComponentStateSet* GetStateData() const;
    CAnimationComponent* GetAnimation() const;
    bool IsLayer(int layer) const { return layer >= 0 && static_cast<size_t>(layer) < m_layers.size(); }
    // The playing variant of the layer's state; null without one.
    const CContainerStateAnimation* GetPlayingVariant(int layer) const;
    void TakeLinkedTemplateData();
    void LoadScriptHooks();
    void AddEffectPools() const;
    void ResetLayer(TLayerState& layer) const;
    int AdvanceCycleCounter(int row, int variantCount);
    void ResizeCycleCounters();
    void StopSoundsOfState(int row);
    void StopEffectsOfState(int row);
    void ListenToParalysis(bool listen);

    // Blenders (CStatesSetBlenders.cpp).
    // A record index names an entry of its list.
    template <typename T> static bool IsRecord(const std::vector<T>& list, int index) {
        return index >= 0 && static_cast<size_t>(index) < list.size();
    }
    // The weight of the node's input; 0 for a bad node or input.
    float GetInputWeight(int node, int input) const;
    void SetInputWeight(int node, int input, float weight) const;
    // Degrees from the record's forward, turning towards -side; 0 for the zero vector.
    static float DirectionAngle(const TBlederDirectional& record, const vantor::core::vector3df& dir);
    // The two entries of a directional or circular record whose angles enclose a direction.
    struct TDirectionPair {
        const TBlederDirectional* record = nullptr;
        size_t lower = 0;
        size_t upper = 0;
        // Degrees from lower to upper, and from lower to the direction.
        float span = 0.0f;
        float offset = 0.0f;
    };
    // False for a bad index, no direction, no animation or a record without entries.
    bool EncloseDirection(const std::vector<TBlederDirectional>& list, int index, const vantor::core::vector3df* dir,
                          TDirectionPair& pair) const;
    void SetDirectionalLayersTime(const TBlederDirectional& record, float phase) const;
    // The owner is in the multiplayer manager's networked NPC list.
    bool IsNetworkedNpc() const;
    void QueueNpcCommand(int32_t type, int32_t i1, int32_t i2, int32_t i3, float f1) const;

    // The clip duration of the first variant of a directional record's first state; -1 when unknown.
    int32_t GetReferenceDuration(int directional) const;

    // State tree (CStatesSetTree.cpp).
    void ClearBlenders();
    void LoadTreeAnimator(const pugi::xml_node& element, const char* fileName);
    void LoadTreeNode(const pugi::xml_node& element, const char* fileName);
    // The children of a node element that build its record (of the list its type names, at index record).
    void LoadTreeNodeChild(const pugi::xml_node& child, int node, int32_t type, int record,
                           std::vector<std::string>& syncNames, const char* fileName);
    void LoadTreeBlendPosition(const pugi::xml_node& element, TBlender2D& blender,
                               std::vector<std::string>& syncNames, const char* fileName);
    void LoadTreeBlendQuad(const pugi::xml_node& element, TBlender2D& blender, const char* fileName);

    // Track events (CStatesSetTrackEvents.cpp).
    void FireSoundEvents(int layer, const CContainerStateAnimation& variant, int32_t cursor, int32_t now,
                         int32_t length);
    void FireScriptEvents(int layer, const CContainerStateAnimation& variant, int32_t cursor, int32_t now,
                          int32_t length);
    void FireEffectEvents(int layer, const CContainerStateAnimation& variant, int32_t cursor, int32_t now,
                          int32_t length);
    // The node of that name under the owner's node; null for an empty name or none found.
    vantor::Ptr<vantor::scene::ISceneNode> FindOwnerNode(const char* name) const;
    void RemoveFinishedEffects();
    void DropEndedSounds();

    CListenerSet m_selfListeners;
    CListenerSet m_trackEventListeners;
    CListenerSet m_stateEndListeners;
    std::vector<TLayerState> m_layers;
    std::vector<TSoundData> m_sounds;
    std::vector<TEffectData> m_effects;
    std::vector<int32_t> m_cycleCounters;
    std::vector<TScriptHook> m_scriptHooks;
    // The blenders of the state tree, one list per kind.
    std::vector<TBlederMesh> m_meshes;
    std::vector<TBlender2D> m_blend2Ds;
    std::vector<TBlederDirectional> m_directionals;
    std::vector<TBlederDirectional> m_circulars;
    std::vector<TBlederDirectionalMaster> m_masters;
    std::vector<TBlederMixer> m_mixers;
    std::vector<TBlenderAdditive> m_additives;
    std::vector<TBlederTransitional> m_transitionals;
    float m_speedFactor = 1.0f;
    // -1 without a root transitional blender; else the input ToggleTransition last selected.
    int32_t m_rootSide = -1;
    // Counts state switches and replays, so that firing stops when a listener switched the layer.
    uint32_t m_switchCount = 0;
};
