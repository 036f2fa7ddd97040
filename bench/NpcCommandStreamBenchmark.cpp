// A co-operative frame's NPC commands: 40 NPCs with three commands each written into message 117 by the host
// (SendNPCCommands) and read back into the queue of a client, against memcpy of the same bytes.
//   vesk_benchmarks --benchmark_filter='^BM_NpcCommands_' --benchmark_repetitions=10
//       --benchmark_enable_random_interleaving=true
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace vesk::bench::npc_commands {
namespace {

constexpr int kNpcs = 40;

// What makes an object an NPC to the session's lists.
class BenchNpcBehaviour : public IComponent {
public:
    explicit BenchNpcBehaviour(CGameObject* owner) : IComponent(owner) {}
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return COMPONENT_NPC; }
};

// A session with 40 registered NPCs, hosting or joined.
class NpcSession : public GameMpManager {
public:
    explicit NpcSession(bool hosting) {
        m_transport = std::make_unique<Comms>(hosting);
        m_myPlayerId = 0;
        SetWorldBox({{-500, -500, -500}, {500, 500, 500}});
        npcs.reserve(kNpcs);
        for (int i = 0; i < kNpcs; ++i) {
            npcs.push_back(std::make_unique<CGameObject>(1));
            npcs.back()->AddComponent(new BenchNpcBehaviour(npcs.back().get()));
            npcs.back()->SetActive(true);
            RegisterNetObject(npcs.back().get());
        }
    }
    // The frame's commands of every NPC: a state, a timed face and a path step.
    void QueueFrame() {
        for (int i = 0; i < kNpcs; ++i) {
            CGameObject* npc = npcs[static_cast<size_t>(i)].get();
            AddNPCSetStateCommand(npc, 1, 4 + i % 3, 1);
            NPCCParams& face = GetPendingNpcParameters();
            face.i1 = 300;
            face.A = {0.6f, 0.8f, 0.0f};
            AddNPCCommand(npc, 12, 0);
            NPCCParams& path = GetPendingNpcParameters();
            path.i1 = 2;
            path.A = {static_cast<float>(i), 10.0f, 0.0f};
            path.B = {static_cast<float>(i), 9.0f, 0.0f};
            AddNPCCommand(npc, 13, 0);
        }
    }
    std::vector<std::unique_ptr<CGameObject>> npcs;
};

std::vector<uint8_t> FrameMessage() {
    NpcSession host(true);
    host.QueueFrame();
    host.SendNPCCommands();
    const std::vector<uint8_t>& datagram = host.GetNpcCommandsDatagram();
    return std::vector<uint8_t>(datagram.begin() + Comms::kHeaderSize, datagram.end());
}

void BM_NpcCommands_WriteAndRead(benchmark::State& state) {
    NpcSession host(true);
    NpcSession client(false);
    for (auto _ : state) {
        host.ClearNPCCommands();
        host.QueueFrame();
        host.SendNPCCommands();
        const std::vector<uint8_t>& datagram = host.GetNpcCommandsDatagram();
        client.HandleNpcCommandsMessage(datagram.data() + Comms::kHeaderSize, datagram.size() - Comms::kHeaderSize);
        benchmark::DoNotOptimize(client.GetNPCCommands().data());
        client.ClearNPCCommands();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(FrameMessage().size()));
}
BENCHMARK(BM_NpcCommands_WriteAndRead);

void BM_NpcCommands_Memcpy(benchmark::State& state) {
    const std::vector<uint8_t> message = FrameMessage();
    std::vector<uint8_t> written(message.size());
    std::vector<uint8_t> read(message.size());
    for (auto _ : state) {
        std::memcpy(written.data(), message.data(), message.size());
        benchmark::ClobberMemory();
        std::memcpy(read.data(), written.data(), written.size());
        benchmark::DoNotOptimize(read.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(message.size()));
}
BENCHMARK(BM_NpcCommands_Memcpy);

} // namespace
} // namespace vesk::bench::npc_commands
