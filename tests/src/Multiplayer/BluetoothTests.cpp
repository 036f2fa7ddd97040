// Bluetooth play: two controllers in this process, each with its own peer session on loopback, take turns
// as the glue's controller; the transport runs over the paired sessions.

#include "Multiplayer/BluetoothController.h"
#include "Multiplayer/BluetoothGlue.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/MpDebugLog.h"

#include "platform/app/InputScript.h"
#include "platform/app/UIDevice.h"
#include "platform/gamekit/GKPeerPickerController.h"
#include "platform/gamekit/PeerRendezvous.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using platform::gamekit::GKPeerPickerController;
using platform::gamekit::GKSession;
using platform::gamekit::PeerRendezvous;

// The fixture gives each test its own temporary directory, where a started session announces
// itself by a .peer file, together with a fixed device name and a log that keeps its lines. A test
// starts controllers in a role, lets one pick the other by display name, and calls update on both
// until they have left the picker. A transport reaches its session through the one static
// controller instance, so with two sides in a process the instance must be switched whenever the
// side changes. Log, script choices, device name and directory are process-wide settings, which is
// why TearDown resets them.
class BluetoothTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/vesk-gamekit-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_directory = pattern;
        PeerRendezvous::SetDirectory(m_directory);
        // The display names start with this name, and the tests pick peers by the results,
        // "Pad_Server" and "Pad_Client".
        platform::app::UIDevice::currentDevice().setName("Pad");
        // Queued choices are static: one left over from another test would answer the first picker
        // of this one.
        GKPeerPickerController::ClearScriptChoices();
        m_log.capturing = true;
        MpDebugLogInstall(&m_log);
    }
    void TearDown() override {
        // The log is a member of the fixture, so its pointer must be withdrawn before the fixture
        // goes.
        MpDebugLogInstall(nullptr);
        // Step leaves the instance pointing at a controller local to the test body, and that
        // controller's lifetime has ended by now.
        BluetoothController::SetInstance(nullptr);
        GKPeerPickerController::ClearScriptChoices();
        platform::app::UIDevice::currentDevice().setName("");
        PeerRendezvous::SetDirectory("");
        std::filesystem::remove_all(m_directory);
    }

    size_t RendezvousFiles() const {
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_directory)) {
            count += entry.path().extension() == ".peer" ? 1 : 0;
        }
        return count;
    }
    // Counts lines, not occurrences, over everything logged since SetUp.
    size_t LogLines(const std::string& text) const {
        return static_cast<size_t>(std::count_if(m_log.captured.begin(), m_log.captured.end(),
                                                 [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }

    // Both controllers update until each has left the picker, or 200 rounds.
    static void UpdateUntilPaired(BluetoothController& a, BluetoothController& b) {
        // Running out of rounds is not reported here, so callers check the states themselves. With
        // 1 ms of sleep a round, giving up takes at least 0.2 s.
        for (int round = 0; round < 200; ++round) {
            a.update();
            b.update();
            // Any state but kPickerShown counts as having left, so a cancelled picker or a peer of
            // the same role ends the wait too.
            if (a.GetInternalState() != BluetoothController::kPickerShown &&
                b.GetInternalState() != BluetoothController::kPickerShown) {
                return;
            }
            usleep(1000);
        }
    }
    // A server and a client, paired by the server's choice.
    void Pair(BluetoothController& server, BluetoothController& client) {
        // Both sides are started before the choice, so that the client is already announced under
        // the name the server picks.
        server.startConnection(true);
        client.startConnection(false);
        server.GetPicker()->choosePeer("Pad_Client");
        UpdateUntilPaired(server, client);
        ASSERT_EQ(server.GetInternalState(), BluetoothController::kOtherRole);
        ASSERT_EQ(client.GetInternalState(), BluetoothController::kOtherRole);
    }
    // One update of a transport with its controller as the glue's.
    static bool Step(BluetoothController& controller, Comms& transport) {
        // Without this the transport would work on the session of whichever side was stepped last.
        BluetoothController::SetInstance(&controller);
        const bool running = transport.Update();
        // Gives the datagrams just sent time to cross loopback before the other side is stepped.
        usleep(500);
        return running;
    }

    std::string m_directory;
    MpLog m_log;
};

TEST_F(BluetoothTest, SessionIdAndDisplayNamesAreBuiltFromTheNumberTheDeviceAndTheRole) {
    EXPECT_EQ(BluetoothController::SessionId(), "1E240");
    EXPECT_EQ(BluetoothController::DisplayName(true), "Pad_Server");
    EXPECT_EQ(BluetoothController::DisplayName(false), "Pad_Client");
    BluetoothController controller;
    controller.startConnection(false);
    ASSERT_NE(controller.GetPicker(), nullptr);
    EXPECT_EQ(controller.GetPicker()->connectionTypesMask(), 2u);
    const std::shared_ptr<GKSession>& session = controller.GetPicker()->session();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->sessionID(), "1E240");
    EXPECT_EQ(session->displayName(), "Pad_Client");
    EXPECT_EQ(session->sessionMode(), platform::gamekit::GKSessionMode::Peer);
    EXPECT_EQ(controller.GetInternalState(), BluetoothController::kPickerShown);
    // The file is there straight after startConnection, with no update in between.
    EXPECT_EQ(RendezvousFiles(), 1u);
}

TEST_F(BluetoothTest, ThePickedPeersRoleDecidesTheState) {
    // Only whether the two roles differ matters, not who picks: a server picking a client and a
    // client picking a server both end in kOtherRole on both sides.
    const struct {
        bool ownServer;
        bool peerServer;
        int32_t ownState;
        int32_t peerState;
    } cases[] = {
        {true, false, BluetoothController::kOtherRole, BluetoothController::kOtherRole},
        {true, true, BluetoothController::kSameRole, BluetoothController::kSameRole},
        {false, true, BluetoothController::kOtherRole, BluetoothController::kOtherRole},
        {false, false, BluetoothController::kSameRole, BluetoothController::kSameRole},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ownServer ? "server" : "client") + " picks " + (c.peerServer ? "a server" : "a client"));
        // Both controllers end with their round and take their files along, so the next round
        // lists one peer only.
        BluetoothController own;
        BluetoothController peer;
        own.startConnection(c.ownServer);
        peer.startConnection(c.peerServer);
        const std::string peerName = c.peerServer ? "Pad_Server" : "Pad_Client";
        // The list leaves out the asking session itself: with two servers both are called
        // "Pad_Server", yet only one entry is expected.
        const std::vector<std::string> listed = own.GetPicker()->listedPeerNames();
        ASSERT_EQ(listed, std::vector<std::string>{peerName});
        own.GetPicker()->choosePeer(peerName);
        // The peer picks nothing; it changes state through its own updates once the choice reaches
        // it.
        UpdateUntilPaired(own, peer);
        EXPECT_EQ(own.GetInternalState(), c.ownState);
        EXPECT_EQ(peer.GetInternalState(), c.peerState);
        ASSERT_NE(own.GetSession(), nullptr);
        EXPECT_EQ(own.GetSession()->displayNameForPeer(own.GetPeerId()), peerName);
        // Once paired, the controller holds the session itself and the picker is gone, so code
        // after this point must use GetSession.
        EXPECT_EQ(own.GetPicker(), nullptr);
    }
    // Each session's file went with its session.
    EXPECT_EQ(RendezvousFiles(), 0u);
}

TEST_F(BluetoothTest, ACancelledPickerLeavesNoSessionAndNoFile) {
    BluetoothController controller;
    controller.startConnection(true);
    EXPECT_EQ(RendezvousFiles(), 1u);
    controller.GetPicker()->cancel();
    controller.update();
    EXPECT_EQ(controller.GetInternalState(), BluetoothController::kPickerCancelled);
    EXPECT_EQ(controller.GetSession(), nullptr);
    EXPECT_EQ(controller.GetPicker(), nullptr);
    EXPECT_EQ(RendezvousFiles(), 0u);
}

TEST_F(BluetoothTest, TheInputScriptPicksAPeerOnceItIsListedOrCancels) {
    // The choice is queued before any picker exists and is kept until an update finds that name
    // listed.
    GKPeerPickerController::QueueScriptChoice("Pad_Server");
    BluetoothController client;
    client.startConnection(false);
    // No server yet: the choice waits.
    for (int i = 0; i < 3; ++i) {
        client.update();
    }
    EXPECT_EQ(client.GetInternalState(), BluetoothController::kPickerShown);
    BluetoothController server;
    server.startConnection(true);
    UpdateUntilPaired(client, server);
    EXPECT_EQ(client.GetInternalState(), BluetoothController::kOtherRole);
    EXPECT_EQ(server.GetInternalState(), BluetoothController::kOtherRole);

    // Here "cancel" is a command and not a peer's name. It waits for no peer, so a single update
    // is enough.
    GKPeerPickerController::QueueScriptChoice("cancel");
    BluetoothController cancelled;
    cancelled.startConnection(true);
    cancelled.update();
    EXPECT_EQ(cancelled.GetInternalState(), BluetoothController::kPickerCancelled);

    std::vector<platform::app::InputStep> steps;
    std::string error;
    ASSERT_TRUE(platform::app::ParseInputScript("10 picker Pad_Server\n11 picker cancel\n", steps, error)) << error;
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].action, platform::app::InputAction::PeerPicker);
    EXPECT_EQ(steps[0].answer, "Pad_Server");
    EXPECT_EQ(steps[1].answer, "cancel");
    EXPECT_FALSE(platform::app::ParseInputScript("# pick\n10 picker\n", steps, error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_NE(error.find("picker takes NAME|cancel"), std::string::npos) << error;
}

TEST_F(BluetoothTest, AStaleFileOfADeadPeerIsNotListedAndIsRemoved) {
    // A process id that no process has: a fresh child that has already been reaped.
    const pid_t gone = fork();
    if (gone == 0) {
        // _exit skips the exit handlers and stream flushing inherited from the test process, which
        // the child must not run a second time.
        _exit(0);
    }
    ASSERT_GT(gone, 0);
    int status = 0;
    // Until it is reaped, the ended child keeps its process id as a zombie and could still pass
    // for a running process.
    waitpid(gone, &status, 0);
    const std::string stale = m_directory + "/gamekit-" + std::to_string(gone) + "-40001.peer";
    // The session id matches the real one, so the dead process is what rules this file out. The
    // temporary stream closes at the end of the statement, so the text is on disk before the
    // client looks.
    std::ofstream(stale) << "40001\n" << gone << "\n1E240\nOld_Server\n";
    // And one that is no announcement at all.
    std::ofstream(m_directory + "/gamekit-1-2.peer") << "no port\n";

    BluetoothController client;
    client.startConnection(false);
    EXPECT_TRUE(client.GetPicker()->listedPeerNames().empty());
    EXPECT_FALSE(std::filesystem::exists(stale));
}

TEST_F(BluetoothTest, TheTransportCarriesReliableMessagesOverThePairedSessions) {
    BluetoothController serverSide;
    BluetoothController clientSide;
    Pair(serverSide, clientSide);
    Comms server(true);
    Comms client(false);
    ASSERT_TRUE(server.StartBluetooth(true));
    ASSERT_TRUE(client.StartBluetooth(false));
    // No session manager here: each callback is told its transport.
    serverSide.GetCallback()->SetTransport(&server);
    clientSide.GetCallback()->SetTransport(&client);
    EXPECT_EQ(server.GetConnectionType(), Comms::kConnectionBluetooth);
    // Each side sees the other as connected right after the start, before either transport has had
    // an update.
    EXPECT_TRUE(server.IsDeviceConnected(1));
    EXPECT_TRUE(client.IsDeviceConnected(0));

    // Each side sends three reliable messages; every header acknowledges what the other sent.
    for (int message = 0; message < 3; ++message) {
        // The zero bytes leave room for the header. The same zeros are queued in every pass, yet
        // three separate messages must arrive, so the ids come from the transport and not from
        // this buffer.
        uint8_t fromServer[Comms::kHeaderSize + 3] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 1, 2};
        uint8_t fromClient[Comms::kHeaderSize + 3] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 201, 3, 4};
        BluetoothController::SetInstance(&serverSide);
        ASSERT_EQ(server.PutMessageInQueue(fromServer, sizeof fromServer, 1, true, false), 1);
        BluetoothController::SetInstance(&clientSide);
        ASSERT_EQ(client.PutMessageInQueue(fromClient, sizeof fromClient, 0, true, false), 1);
        for (int round = 0; round < 5; ++round) {
            ASSERT_TRUE(Step(clientSide, client));
            ASSERT_TRUE(Step(serverSide, server));
        }
    }
    // A reliable message stays queued until it is acknowledged, and the last one of each side has
    // no later message to bring that back. Unreliable messages are sent as carriers until both
    // queues are empty, for at most 20 rounds.
    for (int round = 0; round < 20 && (server.GetReliableQueueSize(1) > 0 || client.GetReliableQueueSize(0) > 0);
         ++round) {
        uint8_t unreliable[Comms::kHeaderSize + 1] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 202};
        BluetoothController::SetInstance(&serverSide);
        server.PutMessageInQueue(unreliable, sizeof unreliable, 1, false, false);
        BluetoothController::SetInstance(&clientSide);
        client.PutMessageInQueue(unreliable, sizeof unreliable, 0, false, false);
        ASSERT_TRUE(Step(clientSide, client));
        ASSERT_TRUE(Step(serverSide, server));
    }
    // The server heard its client as device 1, the client its server as device 0; all acknowledged.
    ASSERT_EQ(server.GetReceivedHistory(1).size(), 3u);
    // Exactly three, however many unreliable messages the loop above has added: those do not enter
    // the history.
    ASSERT_EQ(client.GetReceivedHistory(0).size(), 3u);
    for (const Comms::PacketInfo& info : server.GetReceivedHistory(1)) {
        EXPECT_EQ(info.device, 1u);
    }
    for (const Comms::PacketInfo& info : client.GetReceivedHistory(0)) {
        EXPECT_EQ(info.device, 0u);
    }
    EXPECT_EQ(server.GetReliableQueueSize(1), 0u);
    EXPECT_EQ(client.GetReliableQueueSize(0), 0u);

    // A datagram the peer sends twice counts once.
    uint8_t again[Comms::kHeaderSize + 1] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 203};
    // Sent through the controller, past the client's transport, so no new id is assigned and the
    // datagram repeats id 0, which the first message had.
    ASSERT_TRUE(clientSide.sendData(again, sizeof again));
    ASSERT_TRUE(Step(serverSide, server));
    EXPECT_EQ(server.GetReceivedHistory(1).size(), 3u);
    EXPECT_GE(LogLines("duplicate message id: 0"), 1u);
    // The controllers were declared before the transports and outlive them, so the callbacks must
    // drop their pointers first.
    serverSide.GetCallback()->SetTransport(nullptr);
    clientSide.GetCallback()->SetTransport(nullptr);
    server.Cleanup();
    client.Cleanup();
}

TEST_F(BluetoothTest, MalformedDatagramsFromThePeerAreDroppedAndTheSessionGoesOn) {
    BluetoothController serverSide;
    BluetoothController clientSide;
    Pair(serverSide, clientSide);
    Comms server(true);
    ASSERT_TRUE(server.StartBluetooth(true));
    serverSide.GetCallback()->SetTransport(&server);
    const std::vector<uint8_t> big(65535, 1);
    // These go out through the session directly, so no transport adds a header. Lengths 0 and 12
    // are too short to hold one, and 2049 is too long to be accepted.
    for (const size_t length : {size_t{0}, size_t{12}, size_t{2049}}) {
        std::string error;
        ASSERT_TRUE(clientSide.GetSession()->sendData(big.data(), length, {clientSide.GetPeerId()},
                                                      platform::gamekit::GKSendDataMode::Unreliable, &error))
            << error;
    }
    // One step has to take in all three waiting datagrams, since each one's log line is checked
    // right after it.
    ASSERT_TRUE(Step(serverSide, server));
    // UDP carries no 65535-byte datagram: the session's receiver is handed one directly.
    serverSide.receiveData(big.data(), big.size(), serverSide.GetPeerId(), *serverSide.GetSession(), nullptr);
    for (const char* length : {"of 0 bytes", "of 12 bytes", "of 2049 bytes", "of 65535 bytes"}) {
        EXPECT_EQ(LogLines(std::string("datagram ") + length + " from the peer dropped"), 1u) << length;
    }
    EXPECT_TRUE(server.GetReceivedHistory(1).empty());
    // A bad datagram costs only itself: the device stays connected and the controller keeps its
    // state.
    EXPECT_TRUE(server.IsDeviceConnected(1));
    EXPECT_EQ(serverSide.GetInternalState(), BluetoothController::kOtherRole);
    serverSide.GetCallback()->SetTransport(nullptr);
    server.Cleanup();
}

TEST_F(BluetoothTest, APeerThatLeavesEndsTheOthersTransport) {
    BluetoothController serverSide;
    // Held by pointer so that the client can be destroyed in the middle of the test while the
    // server lives on.
    auto clientSide = std::make_unique<BluetoothController>();
    Pair(serverSide, *clientSide);
    Comms server(true);
    ASSERT_TRUE(server.StartBluetooth(true));
    ASSERT_TRUE(Step(serverSide, server));
    // The client's controller goes: its session says goodbye.
    clientSide.reset();
    bool running = true;
    // The goodbye may need several updates to arrive; the loop stops at the first update that
    // reports the transport as ended.
    for (int round = 0; round < 50 && running; ++round) {
        running = Step(serverSide, server);
    }
    EXPECT_FALSE(running);
    EXPECT_EQ(serverSide.GetInternalState(), BluetoothController::kPeerDisconnected);
    EXPECT_EQ(server.GetState(), Comms::kStateIdle);
    EXPECT_FALSE(server.IsDeviceConnected(1));
    // Cleaning up released the glue's controller; the glue then does nothing.
    EXPECT_EQ(BluetoothController::Instance(), nullptr);
    const uint8_t bytes[Comms::kHeaderSize] = {};
    EXPECT_FALSE(BluetoothSendData(bytes, sizeof bytes));
    // With no controller the answer is false as well, so false alone does not mean that a peer is
    // connected.
    EXPECT_FALSE(BluetoothIsPeerDisconnected());
    BluetoothReceivePending();
    BluetoothRelease();
    // The server's controller is still in scope here, so its file went when the session was
    // released and not with the controller.
    EXPECT_EQ(RendezvousFiles(), 0u);
}

} // namespace
