// The car's saved state: the base's record, then the driving AI's waypoints and path, and where the seat models
// and the gun stand.
#include "Physics/CVehicleCarComponent.h"

#include "Data/CDataStream.h"
#include "Objects/CGameObject.h"

#include "bkf/DebugOutput.h"

namespace {

constexpr int32_t kIntBytes = 4;
constexpr int32_t kPointBytes = 12;

// The bytes of a saved car that starts at the stream's position, its counts checked against what the stream holds;
// -1 when it is cut short or a count is negative. The stream's position is left as it was.
int32_t SavedCarBytes(CDataStream& stream) {
    const int32_t start = stream.GetPosition();
    const int32_t size = stream.GetSize();
    // Skips the base's record and the three waypoint ids, which have a fixed size.
    int32_t at = start + CVehicleComponent::kSavedBytes + 3 * kIntBytes;
    // Reads one count and steps over its elements. Dividing the bytes left, instead of multiplying
    // the count, avoids overflow: with 100 bytes left, up to 8 points of 12 bytes pass.
    const auto readCount = [&](int32_t elementBytes) -> bool {
        if (size - at < kIntBytes) {
            return false;
        }
        stream.SetPosition(at);
        const int32_t count = stream.ReadInt();
        at += kIntBytes;
        if (count < 0 || count > (size - at) / elementBytes) {
            return false;
        }
        at += count * elementBytes;
        return true;
    };
    // The lengths' count can only be found once the points have been stepped over, so a failed
    // first check skips the second.
    bool whole = readCount(kPointBytes) && readCount(4);
    at += 4 * kIntBytes;
    for (int part = 0; whole && part < 3; ++part) {
        if (size - at < 1) {
            whole = false;
            break;
        }
        stream.SetPosition(at);
        // A part takes 1 byte when absent and 13 when present.
        at += 1 + (stream.ReadByte() != 0 ? kPointBytes : 0);
    }
    stream.SetPosition(start);
    // The last part's position may reach past the end, hence the final comparison. A car without
    // path and parts takes 39 bytes beyond the base's record.
    return whole && at <= size ? at - start : -1;
}

} // namespace

// SavedCarBytes and LoadState walk the same sequence of fields, so a change here must be made in
// both.
void CVehicleCarComponent::SaveState(CDataStream& stream) {
    CVehicleComponent::SaveState(stream);
    for (const int32_t id : {m_currentWaypointId, m_nextWaypointId, m_firstWaypointId}) {
        stream.WriteInt(id);
    }
    stream.WriteInt(static_cast<int32_t>(m_drivePath.points.size()));
    for (const vantor::core::vector3df& point : m_drivePath.points) {
        stream.WriteVector3(point.X, point.Y, point.Z);
    }
    stream.WriteInt(static_cast<int32_t>(m_drivePath.segmentLengths.size()));
    for (const float length : m_drivePath.segmentLengths) {
        stream.WriteFloat(length);
    }
    for (const int32_t index : m_drivePath.indices) {
        stream.WriteInt(index);
    }
    for (const CGameObject* part : {m_driverModel.Get(), m_gunnerModel.Get(), m_gun.Get()}) {
        stream.WriteBool(part != nullptr);
        if (part != nullptr) {
            const vantor::core::vector3df& position = part->GetPosition();
            stream.WriteVector3(position.X, position.Y, position.Z);
        }
    }
}

// Checks the whole record before reading any of it, so a refused car keeps its present state. The
// stream is then moved to its end, as the length of the refused record is unknown.
void CVehicleCarComponent::LoadState(CDataStream& stream) {
    const int32_t bytes = SavedCarBytes(stream);
    if (bytes < 0) {
        bkf::Printf("[vehicle] a saved car of %d bytes was refused: it is cut short",
                    stream.GetSize() - stream.GetPosition());
        stream.SetPosition(stream.GetSize());
        return;
    }
    CVehicleComponent::LoadState(stream);
    // Only ids are restored, not handles; FindWaypoint looks the current waypoint up by its id
    // while the handle is none.
    m_currentWaypointId = stream.ReadInt();
    m_nextWaypointId = stream.ReadInt();
    m_firstWaypointId = stream.ReadInt();
    m_drivePath.points.resize(static_cast<size_t>(stream.ReadInt()));
    for (vantor::core::vector3df& point : m_drivePath.points) {
        stream.ReadVector3(&point.X, &point.Y, &point.Z);
    }
    m_drivePath.segmentLengths.resize(static_cast<size_t>(stream.ReadInt()));
    for (float& length : m_drivePath.segmentLengths) {
        length = stream.ReadFloat();
    }
    for (int32_t& index : m_drivePath.indices) {
        index = stream.ReadInt();
    }
    CGameObject* owner = GetOwner();
    for (CGameObject* part : {m_driverModel.Get(), m_gunnerModel.Get(), m_gun.Get()}) {
        if (stream.ReadByte() == 0) {
            continue;
        }
        vantor::core::vector3df position;
        // Read even when this car lacks the part, so that the stream stays in step with what was
        // written.
        stream.ReadVector3(&position.X, &position.Y, &position.Z);
        if (part != nullptr) {
            part->SetPosition(position);
            part->SetZone(owner->GetZone());
        }
    }
}
