/*
 * Exercises the audio session calls: initialisation, category, activation and interruptions.
 * Listener turns each callback into a Heard record, with the clientData pointer telling which
 * registration was called, and the records collect in one function-local vector. That vector and
 * the audio output both outlive a fixture, so SetUp resets them before each test and TearDown
 * resets the output once more.
 */
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

namespace audio = platform::audio;

struct Heard {
    int who;
    uint32_t state;
};
std::vector<Heard>& HeardStates() {
    static std::vector<Heard> heard;
    return heard;
}
void Listener(void* clientData, uint32_t state) {
    // clientData is read as an int at the time of the call, so the tests' locals first and second
    // must still be alive whenever an interruption is raised.
    HeardStates().push_back({*static_cast<int*>(clientData), state});
}

class AudioSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio::ResetAudioOutputForTests();
        HeardStates().clear();
    }
    void TearDown() override { audio::ResetAudioOutputForTests(); }
};

TEST_F(AudioSessionTest, TheSessionTakesItsCategoryAndActivationOnceInitialised) {
    const uint32_t ambient = audio::kSessionCategoryAmbientSound;
    EXPECT_EQ(audio::AudioSessionSetActive(true), audio::kAudioUninitializedError);
    int first = 1;
    ASSERT_EQ(audio::AudioSessionInitialize(nullptr, nullptr, &Listener, &first), audio::kAudioNoError);
    // The size has to match the four bytes of the uint32_t: 2 is refused as a parameter error, 4
    // is taken.
    EXPECT_EQ(audio::AudioSessionSetProperty(audio::kSessionAudioCategory, 2, &ambient), audio::kAudioParameterError);
    EXPECT_EQ(audio::AudioSessionSetProperty(audio::kSessionAudioCategory, 4, &ambient), audio::kAudioNoError);
    EXPECT_EQ(audio::AudioSessionSetActive(true), audio::kAudioNoError);
    audio::AudioSessionState state = audio::GetAudioSessionState();
    EXPECT_TRUE(state.active);
    EXPECT_EQ(state.category, ambient);
    // A failure injected for a call answers its status and changes nothing.
    audio::FailAudioCall("AudioSessionSetActive", -12986, 1);
    EXPECT_EQ(audio::AudioSessionSetActive(false), -12986);
    EXPECT_TRUE(audio::GetAudioSessionState().active);
}

// The system takes the session away from an interrupted application; the listener hears begin and end on the
// interrupting thread. A second initialisation keeps the first listener until its owner removes it.
TEST_F(AudioSessionTest, InterruptionsReachTheListenerOfTheSession) {
    int first = 1;
    int second = 2;
    ASSERT_EQ(audio::AudioSessionInitialize(nullptr, nullptr, &Listener, &first), audio::kAudioNoError);
    audio::AudioSessionSetActive(true);
    EXPECT_EQ(audio::AudioSessionInitialize(nullptr, nullptr, &Listener, &second),
              audio::kSessionAlreadyInitializedError);
    audio::BeginAudioInterruption();
    EXPECT_FALSE(audio::GetAudioSessionState().active);
    EXPECT_TRUE(audio::GetAudioSessionState().interrupted);
    audio::EndAudioInterruption();
    EXPECT_FALSE(audio::GetAudioSessionState().active) << "the application activates it again";
    audio::AudioSessionRemoveInterruptionListener(&first);
    // No listener is registered at this moment, so this begin leaves no record. The session is
    // initialised again before the end, which therefore goes to second.
    audio::BeginAudioInterruption();
    ASSERT_EQ(audio::AudioSessionInitialize(nullptr, nullptr, &Listener, &second), audio::kAudioNoError);
    audio::EndAudioInterruption();
    // Three records: begin and end for first, then the end alone for second.
    ASSERT_EQ(HeardStates().size(), 3u);
    EXPECT_EQ(HeardStates()[0].who, 1);
    EXPECT_EQ(HeardStates()[0].state, audio::kSessionBeginInterruption);
    EXPECT_EQ(HeardStates()[1].state, audio::kSessionEndInterruption);
    EXPECT_EQ(HeardStates()[2].who, 2);
    EXPECT_EQ(HeardStates()[2].state, audio::kSessionEndInterruption);
}

} // namespace
