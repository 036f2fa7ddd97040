// The multiplayer packets and the send thread against the plain alternatives doing the same work:
//   encoding: UDPPacket's checked writes against memcpy and htonl into a raw buffer; decoding:
//   GamePacketReader against memcpy and ntohl. Each fills or reads one datagram of 223 ping messages (type,
//   two big-endian ints: 2007 bytes after the 13-byte header).
//   one-way latency on loopback: a datagram queued on SendThread until the receiver has it, against a plain
//   sendto and recvfrom. The send thread sends every 16 ms, so its figure is dominated by that period.
// Compare with interleaved repetitions:
//   vesk_benchmarks --benchmark_filter='^BM_Packet_' --benchmark_repetitions=10
//       --benchmark_enable_random_interleaving=true
#include "Multiplayer/PacketBuffer.h"
#include "Multiplayer/SendThread.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace vesk::bench::packet {
namespace {

constexpr int kMessages = 223;
// One type byte plus two 4-byte ints. The decoders step through the messages by this size, so it
// must change together with what the encoders write.
constexpr int kMessageBytes = 9;
constexpr uint8_t kPing = 13;

void BM_Packet_UDPPacketEncode(benchmark::State& state) {
    std::vector<uint8_t> buffer(PacketBuffer::kLargestDatagram);
    for (auto _ : state) {
        // The capacity passed leaves out the header, while the pointer is the start of the whole
        // buffer.
        UDPPacket packet(buffer.data(), PacketBuffer::kLargestDatagram - PacketBuffer::kHeaderSize);
        for (int i = 0; i < kMessages; ++i) {
            packet.AddMessageHeader(kPing);
            packet.WriteInt(i);
            packet.WriteInt(i * 7);
        }
        packet.EndMessage();
        // Keeping the overflow flag observable stops the compiler from discarding the bounds
        // checks that this benchmark is meant to measure.
        benchmark::DoNotOptimize(packet.HasOverflow());
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * kMessages * kMessageBytes);
}

// Writes with no bounds check, so kMessages * kMessageBytes plus the header must fit in
// kLargestDatagram. The header bytes are skipped and left at zero.
void BM_Packet_MemcpyHtonlEncode(benchmark::State& state) {
    std::vector<uint8_t> buffer(PacketBuffer::kLargestDatagram);
    for (auto _ : state) {
        uint8_t* at = buffer.data() + PacketBuffer::kHeaderSize;
        for (int i = 0; i < kMessages; ++i) {
            *at++ = kPing;
            const uint32_t first = htonl(static_cast<uint32_t>(i));
            const uint32_t second = htonl(static_cast<uint32_t>(i * 7));
            // After the type byte the ints sit at unaligned addresses, so they are copied with
            // memcpy and not stored through a uint32_t pointer.
            std::memcpy(at, &first, 4);
            std::memcpy(at + 4, &second, 4);
            at += 8;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * kMessages * kMessageBytes);
}

// Builds the input shared by both decoders and both loopback benchmarks, outside their timed
// loops. The header is cut off, so message i starts at i * 9: message 2 begins at byte 18.
std::vector<uint8_t> PingMessages() {
    std::vector<uint8_t> buffer(PacketBuffer::kLargestDatagram);
    UDPPacket packet(buffer.data(), PacketBuffer::kLargestDatagram - PacketBuffer::kHeaderSize);
    for (int i = 0; i < kMessages; ++i) {
        packet.AddMessageHeader(kPing);
        packet.WriteInt(i);
        packet.WriteInt(i * 7);
    }
    packet.EndMessage();
    // GetSize() is used as an offset from the start of the buffer, so it counts the header as well
    // as the messages.
    return std::vector<uint8_t>(buffer.begin() + PacketBuffer::kHeaderSize, buffer.begin() + packet.GetSize());
}

void BM_Packet_GamePacketReaderDecode(benchmark::State& state) {
    const std::vector<uint8_t> messages = PingMessages();
    for (auto _ : state) {
        int64_t sum = 0;
        for (int i = 0; i < kMessages; ++i) {
            // A fresh reader is made for every message and limited to its 9 bytes, so the cost of
            // constructing it is part of the measured time.
            GamePacketReader reader(messages.data() + i * kMessageBytes, kMessageBytes);
            sum += reader.ReadMessageType();
            sum += reader.ReadInt();
            sum += reader.ReadInt();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kMessages * kMessageBytes);
}

void BM_Packet_MemcpyNtohlDecode(benchmark::State& state) {
    const std::vector<uint8_t> messages = PingMessages();
    for (auto _ : state) {
        // Summing every field keeps the reads from being optimised away. The total is 13 * 223 +
        // 24753 + 7 * 24753 = 200923, the same work the reader benchmark does.
        int64_t sum = 0;
        for (int i = 0; i < kMessages; ++i) {
            const uint8_t* at = messages.data() + i * kMessageBytes;
            uint32_t first = 0;
            uint32_t second = 0;
            std::memcpy(&first, at + 1, 4);
            std::memcpy(&second, at + 5, 4);
            sum += at[0];
            // The cast to signed comes before widening to 64 bits, so a negative int would keep
            // its sign as it does in a signed read.
            sum += static_cast<int32_t>(ntohl(first));
            sum += static_cast<int32_t>(ntohl(second));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kMessages * kMessageBytes);
}

// Two UDP sockets on loopback: the receiver bound to a system-chosen port.
struct LoopbackPair {
    LoopbackPair() : sender(socket(AF_INET, SOCK_DGRAM, 0)), receiver(socket(AF_INET, SOCK_DGRAM, 0)) {
        // The port stays 0 from the member's initialiser, which asks the system to pick a free one
        // at bind.
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(receiver, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        // Overwrites address with the bound one, including the chosen port, so that senders can
        // use it as their destination.
        getsockname(receiver, reinterpret_cast<sockaddr*>(&address), &length);
    }
    ~LoopbackPair() {
        close(sender);
        close(receiver);
    }
    // The destructor closes both descriptors, so a copy would close them a second time.
    LoopbackPair(const LoopbackPair&) = delete;
    LoopbackPair& operator=(const LoopbackPair&) = delete;

    int sender;
    int receiver;
    sockaddr_in address{};
};

void BM_Packet_LoopbackSendThread(benchmark::State& state) {
    LoopbackPair pair;
    SendThread thread;
    thread.StartOnSocket(pair.sender, false);
    const std::vector<uint8_t> datagram = PingMessages();
    std::vector<uint8_t> received(PacketBuffer::kLargestDatagram);
    for (auto _ : state) {
        thread.QueueDatagram(datagram.data(), datagram.size(), pair.address, 1);
        // The receive blocks, so an iteration ends once the datagram has arrived and there is at
        // most one in flight.
        benchmark::DoNotOptimize(recvfrom(pair.receiver, received.data(), received.size(), 0, nullptr, nullptr));
    }
    // Stopped before pair goes out of scope, because the thread sends on pair.sender and the
    // destructor closes that socket.
    thread.Stop();
}

void BM_Packet_LoopbackSendto(benchmark::State& state) {
    LoopbackPair pair;
    const std::vector<uint8_t> datagram = PingMessages();
    std::vector<uint8_t> received(PacketBuffer::kLargestDatagram);
    for (auto _ : state) {
        sendto(pair.sender, datagram.data(), datagram.size(), MSG_NOSIGNAL,
               reinterpret_cast<const sockaddr*>(&pair.address), sizeof pair.address);
        benchmark::DoNotOptimize(recvfrom(pair.receiver, received.data(), received.size(), 0, nullptr, nullptr));
    }
}

BENCHMARK(BM_Packet_UDPPacketEncode);
BENCHMARK(BM_Packet_MemcpyHtonlEncode);
BENCHMARK(BM_Packet_GamePacketReaderDecode);
BENCHMARK(BM_Packet_MemcpyNtohlDecode);
// The benchmark thread sleeps in recvfrom, and CPU time would leave that wait out. Wall time
// captures the latency and also decides how many iterations run.
BENCHMARK(BM_Packet_LoopbackSendThread)->UseRealTime();
BENCHMARK(BM_Packet_LoopbackSendto)->UseRealTime();

} // namespace
} // namespace vesk::bench::packet
