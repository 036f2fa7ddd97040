// A lobby room list of 50 rooms built and read through the lobby packets against the plain alternative doing
// the same work: the same bytes written with htonl and memcpy into a std::vector and read back with ntohl.
// Ours builds with DataPacketLobby's checked adds and reads with LobbyReplyReader, which checks the count and
// every text length against the frame; the anchor trusts its bytes. Both produce the same frame and the same
// rooms (the check below compares them once before timing).
// Compare with interleaved repetitions:
//   lobby_room_list_benchmark --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
#include "BKXPlayer/src/Online/DataPacket.h"
#include "BKXPlayer/src/Online/LobbyReplyReader.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vesk::bench::lobby_room_list {
namespace {

constexpr int kRooms = 50;
constexpr int kListType = 14;

std::string RoomName(int index) {
    return "room " + std::to_string(index);
}

void AddText(DataPacketLobby& packet, const std::string& text) {
    packet.addShort(static_cast<short>(text.size()));
    packet.addQueryString(text.data(), static_cast<short>(text.size()));
}

// The list frame as the server sends it: 01 02, the type, the status, the count and the rooms.
void BuildWithPacket(DataPacketLobby& packet, const std::vector<std::string>& names) {
    packet.InitMessage(kListType);
    packet.addInt(0);
    packet.addShort(kRooms);
    for (int i = 0; i < kRooms; ++i) {
        packet.addInt(i);
        AddText(packet, names[static_cast<size_t>(i)]);
        AddText(packet, "master");
        packet.addByte(8);
        packet.addByte(0);
        packet.addByte(1);
        packet.addByte(2);
        packet.addInt(i * 3);
        packet.addInt(i * 5);
    }
    packet.finalize();
}

void PutInt(std::vector<char>& out, size_t& at, uint32_t value) {
    const uint32_t big = htonl(value);
    std::memcpy(out.data() + at, &big, 4);
    at += 4;
}

void PutShort(std::vector<char>& out, size_t& at, uint16_t value) {
    const uint16_t big = htons(value);
    std::memcpy(out.data() + at, &big, 2);
    at += 2;
}

void PutText(std::vector<char>& out, size_t& at, const std::string& text) {
    PutShort(out, at, static_cast<uint16_t>(text.size()));
    std::memcpy(out.data() + at, text.data(), text.size());
    at += text.size();
}

size_t BuildWithVector(std::vector<char>& out, const std::vector<std::string>& names) {
    size_t at = 2;
    out[at++] = 1;
    out[at++] = 2;
    PutInt(out, at, kListType);
    PutInt(out, at, 0);
    PutShort(out, at, kRooms);
    for (int i = 0; i < kRooms; ++i) {
        PutInt(out, at, static_cast<uint32_t>(i));
        PutText(out, at, names[static_cast<size_t>(i)]);
        PutText(out, at, "master");
        const char bytes[4] = {8, 0, 1, 2};
        std::memcpy(out.data() + at, bytes, 4);
        at += 4;
        PutInt(out, at, static_cast<uint32_t>(i * 3));
        PutInt(out, at, static_cast<uint32_t>(i * 5));
    }
    const uint16_t following = htons(static_cast<uint16_t>(at - 2));
    std::memcpy(out.data(), &following, 2);
    return at;
}

uint32_t GetInt(const std::vector<char>& in, size_t& at) {
    uint32_t big = 0;
    std::memcpy(&big, in.data() + at, 4);
    at += 4;
    return ntohl(big);
}

uint16_t GetShort(const std::vector<char>& in, size_t& at) {
    uint16_t big = 0;
    std::memcpy(&big, in.data() + at, 2);
    at += 2;
    return ntohs(big);
}

std::string GetText(const std::vector<char>& in, size_t& at) {
    const uint16_t length = GetShort(in, at);
    std::string text(in.data() + at, length);
    at += length;
    return text;
}

// Reads the rooms after the header, type and status (10 bytes from the frame's start).
void ReadWithVector(const std::vector<char>& in, std::vector<LobbyRoom>& rooms) {
    size_t at = 12;
    rooms.resize(GetShort(in, at));
    for (LobbyRoom& room : rooms) {
        room.id = static_cast<int32_t>(GetInt(in, at));
        room.name = GetText(in, at);
        room.master = GetText(in, at);
        room.maxPlayers = static_cast<uint8_t>(in[at]);
        room.inGame = in[at + 1] != 0;
        room.option1 = static_cast<uint8_t>(in[at + 2]);
        room.option2 = static_cast<uint8_t>(in[at + 3]);
        at += 4;
        room.value1 = static_cast<int32_t>(GetInt(in, at));
        room.value2 = static_cast<int32_t>(GetInt(in, at));
    }
}

std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < kRooms; ++i) {
        names.push_back(RoomName(i));
    }
    return names;
}

// Both sides give the same frame and the same rooms; a benchmark that does not is stopped.
void RequireSameWork() {
    const std::vector<std::string> names = Names();
    DataPacketLobby packet;
    BuildWithPacket(packet, names);
    std::vector<char> plain(4096);
    const size_t size = BuildWithVector(plain, names);
    std::vector<LobbyRoom> ours;
    LobbyReplyReader reader(packet.getBuffer(), packet.getLength(), 12);
    std::vector<LobbyRoom> theirs;
    ReadWithVector(plain, theirs);
    if (size != static_cast<size_t>(packet.getLength()) || std::memcmp(plain.data(), packet.getBuffer(), size) != 0 ||
        !reader.ReadRoomList(ours, 0) || ours.size() != theirs.size() || ours.back().name != theirs.back().name ||
        ours.back().value2 != theirs.back().value2) {
        std::abort();
    }
}

void BM_LobbyRoomList_DataPacketLobby(benchmark::State& state) {
    RequireSameWork();
    const std::vector<std::string> names = Names();
    std::vector<LobbyRoom> rooms;
    for (auto _ : state) {
        DataPacketLobby packet;
        BuildWithPacket(packet, names);
        LobbyReplyReader reader(packet.getBuffer(), packet.getLength(), 12);
        benchmark::DoNotOptimize(reader.ReadRoomList(rooms, 0));
        benchmark::DoNotOptimize(rooms.data());
    }
    state.SetItemsProcessed(state.iterations() * kRooms);
}

void BM_LobbyRoomList_HtonlVector(benchmark::State& state) {
    RequireSameWork();
    const std::vector<std::string> names = Names();
    std::vector<LobbyRoom> rooms;
    for (auto _ : state) {
        // A fresh buffer each time, as the packet allocates its own.
        std::vector<char> frame(4096);
        BuildWithVector(frame, names);
        ReadWithVector(frame, rooms);
        benchmark::DoNotOptimize(rooms.data());
    }
    state.SetItemsProcessed(state.iterations() * kRooms);
}

BENCHMARK(BM_LobbyRoomList_DataPacketLobby);
BENCHMARK(BM_LobbyRoomList_HtonlVector);

} // namespace
} // namespace vesk::bench::lobby_room_list

// No game thread is needed: the online library runs on plain threads.
BENCHMARK_MAIN();
