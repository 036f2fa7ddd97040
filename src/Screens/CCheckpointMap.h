#pragma once

class CDataStream;

// The small map of the level's checkpoints that the application object owns; its state travels at the
// end of the checkpoint save "a9". So far it keeps no state: the map comes with the front end.
class CCheckpointMap {
public:
    CCheckpointMap() = default;
    CCheckpointMap(const CCheckpointMap&) = delete;
    CCheckpointMap& operator=(const CCheckpointMap&) = delete;
    virtual ~CCheckpointMap() = default;

    virtual void Save(CDataStream& /*stream*/) const {}
    // useMemory: the checkpoint comes from memory rather than from its file.
    virtual void Load(CDataStream& /*stream*/, bool /*useMemory*/) {}
};
