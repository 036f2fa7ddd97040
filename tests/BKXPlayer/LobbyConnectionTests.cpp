#include "BKXPlayer/src/Online/Connection.h"
#include "OnlineTestSupport.h"
#include "tests/support/LobbyStandIn.h"

namespace {

using online_tests::OnlineTest;
using vesk::testing::LobbyStandIn;

class LobbyConnectionTest : public OnlineTest {
protected:
    // True means only that connecting is over, which covers a failed attempt as well, so a caller
    // that needs the connection still checks for kStepConnected.
    static bool ConnectUntilDone(Connection& connection) {
        return vesk::testing::eventually([&] {
            connection.updateConnect();
            return connection.connectStep() != Connection::kStepConnecting;
        });
    }
    // Reads until the condition holds or a read fails; the last result in result.
    static bool ReceiveUntil(Connection& connection, const std::function<bool()>& condition, int& result) {
        return vesk::testing::eventually([&] {
            // The read comes before the condition, so a condition that takes packets sees this
            // round's bytes. A failed read also ends the wait with true, so callers check what
            // they got.
            result = connection.receiveDataLen();
            return condition() || result < 0 || !connection.isConnected();
        });
    }
};

TEST_F(LobbyConnectionTest, OpensWithItsOpenMessageAndReadsFramesUpTo4096Bytes) {
    LobbyStandIn lobby([](int type, const std::string&) {
        // Framing adds 6 bytes to the payload, so 4090 + 6 gives exactly 4096, the longest frame
        // accepted.
        return type == 1 ? LobbyStandIn::Frame(2, std::string(4090, 'x')) : std::string();
    });
    ConnectionLobby connection("127.0.0.1", lobby.port());
    ASSERT_TRUE(ConnectUntilDone(connection));
    ASSERT_EQ(connection.connectStep(), Connection::kStepConnected);
    ASSERT_TRUE(vesk::testing::eventually([&] { return !lobby.frames().empty(); }));
    EXPECT_EQ(lobby.types(), std::vector<int>{ConnectionLobby::kMessageOpen});
    EXPECT_EQ(lobby.frames().front().size(), 10u) << "01 02, the type and a 32-bit random value";

    int result = 0;
    std::unique_ptr<DataPacket> packet;
    ASSERT_TRUE(ReceiveUntil(connection, [&] { return (packet = connection.getIncomingPacket()) != nullptr; }, result));
    ASSERT_NE(packet, nullptr) << "result " << result;
    EXPECT_EQ(packet->getLength(), 4096);
    char header = 0;
    packet->getByte(header);
    packet->getByte(header);
    EXPECT_EQ(packet->GetMessageType(), 2);
}

TEST_F(LobbyConnectionTest, AFrameLongerThan4096BytesClosesTheConnection) {
    LobbyStandIn lobby([](int, const std::string&) { return std::string(); });
    ConnectionLobby connection("127.0.0.1", lobby.port());
    ASSERT_TRUE(ConnectUntilDone(connection));
    // The length prefix is big-endian: 10 01 is 0x1001, or 4097, one above the limit. Ten bytes of
    // body are enough, since the length alone must end the connection.
    lobby.push(std::string("\x10\x01", 2) + std::string(10, 'x'));
    int result = 0;
    // This condition never holds, so the wait can only succeed through a failed read or a closed
    // connection.
    ASSERT_TRUE(ReceiveUntil(connection, [] { return false; }, result));
    EXPECT_EQ(result, -3);
    EXPECT_FALSE(connection.isConnected());
}

TEST_F(LobbyConnectionTest, FramesWrittenOneByteAtATimeArriveWholeAndInOrder) {
    LobbyStandIn lobby(
        [](int type, const std::string&) {
            return type == 1 ? LobbyStandIn::Frame(2, "first") + LobbyStandIn::Frame(14, "second") : std::string();
        },
        true);
    ConnectionLobby connection("127.0.0.1", lobby.port());
    ASSERT_TRUE(ConnectUntilDone(connection));
    std::vector<std::unique_ptr<DataPacket>> packets;
    int result = 0;
    ASSERT_TRUE(ReceiveUntil(
        connection,
        [&] {
            // One read may complete more than one frame, so each round empties the queue before
            // counting.
            while (auto packet = connection.getIncomingPacket()) {
                packets.push_back(std::move(packet));
            }
            return packets.size() == 2;
        },
        result));
    ASSERT_EQ(packets.size(), 2u) << "result " << result;
    // Payload plus 6 bytes of framing: "first" has 5 letters and "second" has 6.
    EXPECT_EQ(packets[0]->getLength(), 11);
    EXPECT_EQ(packets[1]->getLength(), 12);
}

TEST_F(LobbyConnectionTest, KeepAlivesGoOutAfter10001MsIdleAndQueuesNeedAConnection) {
    LobbyStandIn lobby([](int, const std::string&) { return std::string(); });
    ConnectionLobby connection("127.0.0.1", lobby.port());
    auto early = std::make_unique<DataPacketLobby>();
    early->InitMessage(77);
    early->finalize();
    connection.addOutgoingPacket(std::move(early));
    EXPECT_EQ(connection.outgoingCount(), 0u) << "dropped before the connection is up";
    ASSERT_TRUE(ConnectUntilDone(connection));
    ASSERT_TRUE(vesk::testing::eventually([&] { return lobby.frames().size() == 1; }));

    // The limit is exclusive: 10000 ms of idle time sends nothing, and one more millisecond makes
    // a keep-alive due.
    AdvanceMs(10000);
    EXPECT_EQ(connection.sendKeepAlive(), 0);
    AdvanceMs(1);
    EXPECT_EQ(connection.sendKeepAlive(), 1);
    for (const int type : {56, 13}) {
        auto packet = std::make_unique<DataPacketLobby>();
        packet->InitMessage(type);
        packet->finalize();
        connection.addOutgoingPacket(std::move(packet));
    }
    ASSERT_TRUE(vesk::testing::eventually([&] {
        // Called again each round until the lobby holds four frames: the open message, the
        // keep-alive and the two queued above.
        connection.sendData();
        return lobby.frames().size() == 4;
    }));
    // 1 is the open message and 9 the keep-alive; 77 is absent because it was queued before the
    // connection was up.
    EXPECT_EQ(lobby.types(), (std::vector<int>{1, 9, 56, 13}));
    EXPECT_EQ(connection.sendKeepAlive(), 0) << "just sent";
}

TEST_F(LobbyConnectionTest, APeerThatHangsUpEndsTheConnection) {
    LobbyStandIn lobby([](int, const std::string&) { return std::string(); });
    ConnectionLobby connection("127.0.0.1", lobby.port());
    ASSERT_TRUE(ConnectUntilDone(connection));
    // Once the server has read the open message its close is orderly (unread bytes would make it a reset).
    ASSERT_TRUE(vesk::testing::eventually([&] { return lobby.frames().size() == 1; }));
    lobby.hangUp();
    int result = 0;
    ASSERT_TRUE(ReceiveUntil(connection, [] { return false; }, result));
    EXPECT_EQ(result, -6);
    EXPECT_FALSE(connection.isConnected());
    EXPECT_EQ(connection.updateConnect(), 0) << "a closed connection does not connect again";
}

} // namespace
