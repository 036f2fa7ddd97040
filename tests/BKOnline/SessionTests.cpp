/*
 * Drives TCP and TLS sessions against loopback servers or a scripted socket, and checks the events
 * they raise, the bytes they carry and the status they end in. Each test calls Start and then
 * Update, again and again where a network is involved, and the session reports to the listeners
 * that SessionOwner registers. SessionOwner keeps event codes and received bytes in order, so the
 * assertions read its records instead of hooking into the session. The clock, the reachability
 * check and the CA path are process-wide, so the fixture puts them back after each test.
 */
#include "BKOnline/BKBaseLib/src/BaseLib/BKXSession.h"
#include "BKOnline/BKBaseLib/src/BaseLib/BKXSessionEvent.h"
#include "BKOnline/BKBaseLib/src/BaseLib/BKXTcpConnect.h"
#include "BKOnline/BKBaseLib/src/BaseLib/ConfigurationComponent.h"
#include "BKOnline/BKBaseLib/src/BaseLib/SafePoint.h"
#include "BKXPlayer/src/Online/SockUtility.h"
#include "BackEndLogCapture.h"
#include "ScriptedSocket.h"
#include "platform/app/RunLoopClock.h"
#include "tests/support/Eventually.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/ScriptedReplyServer.h"
#include "tests/support/TempSandbox.h"
#include "tests/support/TestCertificates.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using BKBaseLib::BKXEvent;
using BKBaseLib::BKXSession;
using BKBaseLib::BKXSessionEvent;
using BKBaseLib::BKXSessionEventDataRecv;
using BKBaseLib::BKXSessionTcp;
using BKBaseLib::BKXTcpConnect;
using BKBaseLib::ByteBuffer;
using BKBaseLib::Delegate;
using BKBaseLib::EventDispatcher;
using BKBaseLib::SafePoint;
using BKBaseLib::SessionParam;
using bkonline_tests::ScriptedSendSocket;

// Listens to every session event: keeps their codes and the received bytes.
class SessionOwner {
public:
    explicit SessionOwner(const SessionParam& parameters) : session(std::make_unique<BKXSessionTcp>(parameters)) {
        // Steps through the codes as integers, so it relies on kConnectSuccess and kDataRecv being
        // the lowest and highest event codes. The delegate holds this object's address, so an
        // owner must not move while its session lives.
        for (int32_t code = BKXSessionEvent::kConnectSuccess; code <= BKXSessionEvent::kDataRecv; ++code) {
            session->AddListener(code, Delegate::ForMember(this, &SessionOwner::Heard));
        }
    }
    void Heard(EventDispatcher&, BKXEvent& event) {
        codes.push_back(event.GetType());
        if (event.GetType() == BKXSessionEvent::kDataRecv) {
            // The cast is unchecked; only the type test before it makes it valid. Appending with
            // an explicit size keeps zero bytes and joins successive reads into one string.
            ByteBuffer& buffer = static_cast<BKXSessionEventDataRecv&>(event).GetBuffer();
            received.append(reinterpret_cast<const char*>(buffer.data()), buffer.size());
        }
        // The session raising this event belongs to this object, so a direct delete here would
        // destroy it in the middle of its own dispatch. DeleteLater puts that off until the
        // dispatch is over.
        if (deleteOnEvent == event.GetType()) {
            SafePoint::DeleteLater(this);
        }
    }
    void Send(const std::string& bytes) {
        // One call makes one buffer, which is why the tests expect one kSendComplete per Send.
        auto buffer = std::make_unique<ByteBuffer>();
        buffer->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        session->Enqueue(std::move(buffer));
    }
    // Updates until the condition holds.
    bool UpdateUntil(const std::function<bool()>& condition) {
        // Update runs before the condition, so the loop stops in the very pass that raised the
        // awaited event. That lets a test still see kStatusError, which the following Update would
        // reset to idle.
        return vesk::testing::eventually([&] {
            session->Update();
            return condition();
        });
    }
    int Count(int32_t code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }
    // Runs before the members are destroyed, so the session still exists when the counter goes up.
    ~SessionOwner() { ++*destroyed; }

    std::unique_ptr<BKXSessionTcp> session;
    std::vector<int32_t> codes;
    std::string received;
    // Stays -1 for owners on the stack; only an owner made with new may set it, since it leads to
    // a deletion.
    int32_t deleteOnEvent = -1;
    // A test that reads the count after the owner is gone must point this at a variable that
    // outlives the owner.
    int* destroyed = &m_ownDestroyed;

private:
    int m_ownDestroyed = 0;
};

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::app::RunLoopClock::useVirtualTime(0.0);
        SockUtility::SetReachabilityCheck([] { return true; });
        bkonline_tests::BackEndLogCapture::Install();
    }
    void TearDown() override {
        // A look-up runs on its own thread and could outlast the test, so it has to end before the
        // shared settings change. ASSERT returns on failure, so the resets below run only when no
        // look-up is left.
        ASSERT_TRUE(vesk::testing::eventually([] { return !SockUtility::IsLookupRunning(); }));
        BKBaseLib::sConfiguration().SetCAFileFullPath(nullptr);
        SockUtility::SetReachabilityCheck(nullptr);
        platform::app::RunLoopClock::useSystemTime();
    }
    // Puts a scripted socket under the session's connection.
    static ScriptedSendSocket& Script(BKXSession& session, ScriptedSendSocket* socket) {
        // The session must already have a connection, and it must be a BKXTcpConnect, as the cast
        // does not check. The connection takes ownership of the socket, so the returned reference
        // lasts only as long as the connection keeps it. Call this before Start.
        static_cast<BKXTcpConnect*>(session.GetConnection())->SetSockImp(std::unique_ptr<ScriptedSendSocket>(socket));
        return *socket;
    }
};

TEST_F(SessionTest, APlainSessionSendsItsBuffersInTurnReceivesAndSeesThePeerClose) {
    vesk::testing::ScriptedReplyServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"}});
    SessionOwner owner(SessionParam("127.0.0.1", static_cast<uint16_t>(server.port()), SessionParam::kTypeTcp));
    ASSERT_EQ(owner.session->GetStatus(), BKXSession::kStatusIdle);
    owner.session->Start();
    ASSERT_TRUE(owner.UpdateUntil([&] { return !owner.codes.empty(); }));
    ASSERT_EQ(owner.codes.front(), BKXSessionEvent::kConnectSuccess);
    // Splits one request over two buffers: the server must see them joined in order, while the
    // owner counts two completed sends.
    owner.Send("GET / HTTP/1.1\r\n");
    owner.Send("Host: 127.0.0.1\r\n\r\n");
    ASSERT_TRUE(owner.UpdateUntil([&] { return owner.Count(BKXSessionEvent::kDisconnect) == 1; }));
    EXPECT_EQ(owner.Count(BKXSessionEvent::kSendComplete), 2);
    EXPECT_EQ(server.lastRequest(), "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_NE(owner.received.find("hello"), std::string::npos);
    // A close by the peer also ends in kStatusError, though it raises kDisconnect and no kIoError.
    // The next Update returns true, goes back to idle and must not raise the event again.
    EXPECT_EQ(owner.session->GetStatus(), BKXSession::kStatusError);
    EXPECT_TRUE(owner.session->Update());
    EXPECT_EQ(owner.session->GetStatus(), BKXSession::kStatusIdle);
    EXPECT_EQ(owner.Count(BKXSessionEvent::kDisconnect), 1) << "once";
    EXPECT_EQ(owner.Count(BKXSessionEvent::kIoError), 0);
}

TEST_F(SessionTest, BuffersQueuedFromAnotherThreadLeaveWholeAndInOrder) {
    vesk::testing::ScriptedReplyServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}});
    // A name, so that the look-up thread resolves it while this thread updates.
    SessionOwner owner(SessionParam("localhost", static_cast<uint16_t>(server.port()), SessionParam::kTypeTcp));
    owner.session->Start();
    std::string expected;
    for (int line = 0; line < 200; ++line) {
        expected += "X-Line-" + std::to_string(line) + ": x\r\n";
    }
    expected += "\r\n";
    // Enqueues on this thread while the main thread runs Update, with no lock in the test, so the
    // session itself has to keep the queue consistent.
    std::thread producer([&owner] {
        for (int line = 0; line < 200; ++line) {
            owner.Send("X-Line-" + std::to_string(line) + ": x\r\n");
        }
        owner.Send("\r\n");
    });
    const bool answered = owner.UpdateUntil([&] { return owner.received.find("ok") != std::string::npos; });
    // Joins before the assertion, because a failing ASSERT returns and destroying a joinable
    // thread terminates the process.
    producer.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(server.lastRequest(), expected);
    // 200 header lines plus the blank line that ends the request.
    EXPECT_EQ(owner.Count(BKXSessionEvent::kSendComplete), 201);
}

TEST_F(SessionTest, AVerifiedTlsSessionSendsAndReceives) {
    tests::TempSandbox sandbox;
    vesk::testing::TestCertificates certificates;
    ASSERT_TRUE(vesk::testing::TestCertificates::Make(sandbox.Temp() / "certificates", certificates));
    // Set before the session starts, so that the server's certificate can be checked against the
    // test CA. TearDown clears the path again.
    BKBaseLib::sConfiguration().SetCAFileFullPath(certificates.caPath.c_str());
    const vesk::testing::LocalHttpServer::TlsFiles tls{certificates.server.certificatePath,
                                                       certificates.server.keyPath};
    vesk::testing::LocalHttpServer server([](const std::string&) { return std::make_unique<std::string>("over tls"); },
                                          nullptr, &tls);
    SessionOwner owner(SessionParam("127.0.0.1", static_cast<uint16_t>(server.port()), SessionParam::kTypeTls));
    owner.session->Start();
    // Queued before the first Update, so the buffer has to wait for the connection;
    // kConnectSuccess must still be the first event.
    owner.Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(owner.UpdateUntil([&] { return owner.received.find("over tls") != std::string::npos; }));
    EXPECT_EQ(owner.codes.front(), BKXSessionEvent::kConnectSuccess);
    EXPECT_EQ(owner.Count(BKXSessionEvent::kSendComplete), 1);
}

TEST_F(SessionTest, EveryFailureRaisesOneIoErrorAndTheNextUpdateResets) {
    // Opening a listener and closing it at once yields a port number where nothing listens, so the
    // connect is refused.
    int port = 0;
    ::close(vesk::testing::OpenLoopbackListener(port));
    SessionOwner refused(SessionParam("127.0.0.1", static_cast<uint16_t>(port), SessionParam::kTypeTcp));
    refused.session->Start();
    ASSERT_TRUE(refused.UpdateUntil([&] { return !refused.codes.empty(); }));
    EXPECT_EQ(refused.codes, std::vector<int32_t>{BKXSessionEvent::kIoError});
    EXPECT_EQ(refused.session->GetStatus(), BKXSession::kStatusError);
    EXPECT_TRUE(refused.session->Update());
    EXPECT_EQ(refused.session->GetStatus(), BKXSession::kStatusIdle);
    EXPECT_EQ(refused.session->GetConnection()->sockImp()->descriptor(), -1);

    // A send the socket fails.
    SessionOwner failing(SessionParam("127.0.0.1", 80, SessionParam::kTypeTcp));
    Script(*failing.session, new ScriptedSendSocket({-2}));
    failing.session->Start();
    failing.Send("lost");
    ASSERT_TRUE(failing.UpdateUntil([&] { return failing.codes.size() >= 2; }));
    // The scripted connect succeeds first, so the failed send shows up as the second event.
    EXPECT_EQ(failing.codes, (std::vector<int32_t>{BKXSessionEvent::kConnectSuccess, BKXSessionEvent::kIoError}));

    // No host, or a socket type of its own: no connection, and Update never runs a handler.
    for (const SessionParam& parameters : {SessionParam(nullptr, 80, 0), SessionParam("h", 80, 7)}) {
        // Both fail during construction: the status is kStatusError before any Update, and Update
        // returns false instead of resetting to idle as it does after a failed connect.
        BKXSessionTcp session(parameters);
        EXPECT_EQ(session.GetStatus(), BKXSession::kStatusError);
        EXPECT_FALSE(session.Update());
    }
}

TEST_F(SessionTest, AReadLongerThan65535BytesArrivesWhole) {
    SessionOwner owner(SessionParam("127.0.0.1", 80, SessionParam::kTypeTcp));
    // A length cut to 16 bits would leave 70000 - 65536 = 4464 bytes. Waiting for a count of
    // exactly one also requires the whole read to arrive in a single event.
    Script(*owner.session, new ScriptedSendSocket({}, {std::string(70000, 'r')}));
    owner.session->Start();
    ASSERT_TRUE(owner.UpdateUntil([&] { return owner.Count(BKXSessionEvent::kDataRecv) == 1; }));
    EXPECT_EQ(owner.received.size(), 70000u);
}

TEST_F(SessionTest, AListenerMayDeleteTheSessionsOwnerMidDispatch) {
    int destroyed = 0;
    // Made with new because the owner deletes itself; the test must neither delete it nor touch it
    // after the last Update.
    auto* owner = new SessionOwner(SessionParam("127.0.0.1", 80, SessionParam::kTypeTcp));
    owner->destroyed = &destroyed;
    owner->deleteOnEvent = BKXSessionEvent::kSendComplete;
    Script(*owner->session, new ScriptedSendSocket());
    owner->session->Start();
    owner->session->Update();
    owner->Send("bye");
    // The send completes inside this update; the owner (and its session) go once it has returned.
    owner->session->Update();
    EXPECT_EQ(destroyed, 1);
}

} // namespace
