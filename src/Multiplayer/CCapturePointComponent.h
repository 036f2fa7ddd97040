#pragma once

#include "Objects/IComponent.h"

#include "vantor/video/SColor.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CAnimationComponent;
class CComponentCapturePoint;

// The behaviour of component type id 155: a capture point of game mode 4. Teams take it by standing in it:
// its progress runs from 0 (team 1's end) to 100 (team 2's end) and starts at 50; a team owns it while the
// progress lies beyond the threshold on its side. Every device advances the progress from the participants'
// presence; only the server decides a change of owner and sends it (message 122). Outside mode 4 the point
// does not exist: its object stays inactive and hidden.
class CCapturePointComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 155;
    static constexpr float kStartProgress = 50.0f;
    // The flag animation's speed while nobody or a tie of teams stands in the point.
    static constexpr float kIdleAnimationSpeed = 0.4f;
    static constexpr int kTeamCount = 32;
    // The colours of team 1, team 2 and a neutral point.
    static constexpr vantor::video::SColor kTeam1Color{255, 85, 2, 255};
    static constexpr vantor::video::SColor kTeam2Color{5, 5, 148, 255};
    static constexpr vantor::video::SColor kNeutralColor{42, 140, 185, 255};

    // The object joins the level's capture points.
    explicit CCapturePointComponent(CGameObject* owner);

    // Outside mode 4 the object is deactivated and hidden; otherwise the flag idles, the point resets and
    // registers with the session.
    void Init() override;
    // Progress 50, idle, neutral colour, no last owner.
    void Reset() override;
    // The capture by the participants standing in the point, while the match runs and the object is active.
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }

    // 1 while the progress is below the threshold, 2 while it is above 100 minus it, else 0.
    int32_t GetOwnerTeam() const;
    // The point's name ("A", "B" or "C" choose its announcements); empty without data.
    const char* GetName() const;
    float GetThreshold() const;
    // The object's horizontal distance (x and y) from the point is below the radius.
    bool IsInside(const CGameObject* object) const;
    // One frame of capture by the team: the progress moves towards the team's end at the capture rate; on the
    // server a change of owner is scored and sent.
    void AdvanceCapture(int elapsedMs, int32_t team);
    // Announces that the team is capturing the point, unless it already was or already owns it.
    void AnnounceCapturing(int32_t team);
    // The point changed owner to the team (0: became neutral): the team's participants standing in it score,
    // and the new owner is announced.
    void OnOwnerChanged(int32_t team, bool takenFromOther);
    // The server's progress after a change of owner (message 122).
    void SetProgress(float progress, int32_t team);
    // The fields of message 123 after the point index, for a joining device: the progress x 10000 (32 bits,
    // big-endian, truncated), the direction + 1 and the id of the first participant (in slot order) standing in
    // the point, 255 for none.
    static constexpr size_t kStateSize = 4 + 1 + 1;
    void WriteState(std::vector<uint8_t>& packet) const;
    // Takes the server's state from those fields: the progress (kept on the scale), an owner it gives is told
    // without scoring anyone as taking it from the other team, the direction (kept within -1 to 1) and the
    // participant standing in the point (ignored when unknown). False, and nothing changes, when cut short.
    bool ReadState(const uint8_t* fields, size_t size);

    float GetProgress() const { return m_progress; }
    int32_t GetDirection() const { return m_direction; }
    int32_t GetLastOwner() const { return m_lastOwner; }
    // The colour the point shows at that progress: team 1's colour at 0, neutral at 50, team 2's at 100.
    static vantor::video::SColor ColorForProgress(float progress);

private:
    const CComponentCapturePoint* GetPointData() const;
    CAnimationComponent* GetAnimation() const;
    // The sound-file entry of the announcement for this point from the entry of point "A"; -1 for a point
    // named otherwise.
    int32_t AnnouncementEntry(int32_t entryForA) const;
    bool IsLocalTeam(int32_t team) const;
    int32_t OwnerAt(float progress) const;
    void ApplyColor(vantor::video::SColor color);
    // The point's index in the session's list; -1 when unlisted.
    int32_t GetIndex() const;

    float m_progress = kStartProgress;
    int32_t m_direction = 0;
    int32_t m_lastOwner = 0;
};
