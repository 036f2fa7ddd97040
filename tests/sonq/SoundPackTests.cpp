/*
 * Checks how an XML sound pack description becomes tables of sounds, events, groups, masks and
 * banks, and what lookups and playback choices answer from them. A test wraps its sections with
 * Pack, loads them from a sandbox file and compares records, getter results and log lines with
 * literal values. The fixture catches the log lines and seeds the shared random generator before
 * the test body runs, so both can be checked the same way on each run. Loads reuse one pack
 * object, which lets a test also see what an earlier load leaves behind.
 */
#include "sonq/src/FileSystem.h"
#include "sonq/src/SonqLog.h"
#include "sonq/src/SoundPack.h"

#include "tests/support/TempSandbox.h"
#include "vantor/os/Randomizer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Loads the description text through the engine's file system; the engine's messages are kept.
class SoundPackTest : public ::testing::Test {
protected:
    void SetUp() override {
        sonq::SetLogSink([this](const std::string& line) { m_log.push_back(line); });
        vantor::os::Randomizer::setSeed(12345);
    }
    // The sink captures this fixture, so it has to go before the fixture does; a later log line
    // would otherwise write into a destroyed vector.
    void TearDown() override { sonq::SetLogSink({}); }

    // Overwrites the same pack.xml and reloads the same m_pack, so a test may call it repeatedly.
    // m_log is not emptied here: a test that counts lines after a second load clears it first.
    bool Load(const std::string& text) {
        const std::string path = m_sandbox.Write("pack.xml", text).string();
        return m_pack.Load(path.c_str());
    }

    tests::TempSandbox m_sandbox;
    sonq::SoundPack m_pack;
    std::vector<std::string> m_log;
};

// The sections go in unescaped and unchecked, so a test decides by itself how well formed the text
// is.
std::string Pack(const std::string& sections) {
    return "<?xml version=\"1.0\"?>\n<soundpack>" + sections + "</soundpack>";
}

// Size 9 makes room for uids 0 to 8, so the element with uid 9 is dropped. The elements with a
// missing or non-numeric uid must not fall back to uid 0, which would replace the label "shot".
// The element called other still fills uid 5: the uid decides, not the tag name.
TEST_F(SoundPackTest, SoundAttributesTakeTheirDefaultsKeywordsAndDerivedFileNames) {
    ASSERT_TRUE(Load(Pack(R"(<sounds size="9">
        <sound uid="0" label="shot" format="ogg" loop="yes" priority="7" bank="300" group="-1"/>
        <sound uid="1" label="door" format="bcwav" loop="Yes" mingainmod="1.0" maxpitchmod="1.5"/>
        <sound uid="2" label="plain" mingainmod="0.9" format="flac" loadingflags="load to ram"/>
        <sound uid="3" label="named" format="mpc8" filename="dir/x.mpc" refdistance="5.5abc"/>
        <sound uid="4" format="adpcm" customparam="a;b" customparamqty="2"/>
        <sound uid="9" label="outside"/>
        <sound label="no uid"/>
        <sound uid="x" label="not a number"/>
        <other uid="5" label="sibling" format="sqn" loadingflags="Load To RAM"/>
    </sounds>)")));
    ASSERT_EQ(m_pack.GetSoundCount(), 9);

    struct SoundCase {
        int uid;
        const char* label;
        const char* fileName; // null: none
        int format;
        uint8_t loop;
        int loadingFlags;
        uint8_t hasGainMod;
        uint8_t hasPitchMod;
    };
    // Keywords match by exact case: "yes" sets loop but "Yes" does not, and "Load To RAM" leaves
    // the loading flags at 0. A gain modifier of 1.0 counts as none, while 0.9 sets the flag.
    // Without a filename the name is label plus the format's extension, so uid 4 with no label
    // gets ".wav"; the unknown format flac gives -1 and no name. An element without a label has
    // "", an entry without an element has null.
    const SoundCase cases[] = {
        {0, "shot", "shot.ogg", 2, 1, 0, 0, 0}, {1, "door", "door.bcwav", 5, 0, 0, 0, 1},
        {2, "plain", nullptr, -1, 0, 1, 1, 0},  {3, "named", "dir/x.mpc", 3, 0, 0, 0, 0},
        {4, "", ".wav", 1, 0, 0, 0, 0},         {5, "sibling", "sibling.sqn", 4, 0, 0, 0, 0},
        {6, nullptr, nullptr, -1, 0, 0, 0, 0}, // named by no element
    };
    for (const SoundCase& test : cases) {
        SCOPED_TRACE("uid " + std::to_string(test.uid));
        const sonq::SoundPackSound* sound = m_pack.GetSound(test.uid);
        ASSERT_NE(sound, nullptr);
        if (test.label == nullptr) {
            EXPECT_EQ(sound->label, nullptr);
        } else {
            EXPECT_STREQ(sound->label, test.label);
        }
        if (test.fileName == nullptr) {
            EXPECT_EQ(sound->fileName, nullptr);
        } else {
            EXPECT_STREQ(sound->fileName, test.fileName);
        }
        EXPECT_EQ(sound->format, test.format);
        EXPECT_EQ(sound->loop, test.loop);
        EXPECT_EQ(sound->loadingFlags, test.loadingFlags);
        EXPECT_EQ(sound->hasGainMod, test.hasGainMod);
        EXPECT_EQ(sound->hasPitchMod, test.hasPitchMod);
    }
    const sonq::SoundPackSound& shot = *m_pack.GetSound(0);
    EXPECT_EQ(shot.priority, 7);
    EXPECT_EQ(shot.bank, 300 - 256); // only the low 8 bits stay
    EXPECT_EQ(shot.group, -1);
    EXPECT_FLOAT_EQ(shot.refDistance, 100.0f);
    // The default maximum distance is the largest finite float.
    EXPECT_FLOAT_EQ(shot.maxDistance, 3.4028235e38f);
    EXPECT_FLOAT_EQ(m_pack.GetSound(3)->refDistance, 5.5f); // text after the number is ignored
    // A sound reports the quantity its attribute gives, here 2, while the list itself stays null.
    // The count alone therefore does not say that customParams can be indexed.
    EXPECT_EQ(m_pack.GetSoundCustomParamCount(4), 2);
    EXPECT_EQ(m_pack.GetSound(4)->customParams, nullptr);
    EXPECT_EQ(m_pack.GetSoundCustomParamCount(9), 0);

    const char* fileName = nullptr;
    int format = 0, group = 0, bank = 0, loadingFlags = 0;
    // Load info is stricter than GetSound: the stored uid must equal the index asked for. Entry 7
    // exists, but no element filled it, so it still carries uid 0 and is refused below. Bank 300
    // comes out as 44, the same low 8 bits as in the record.
    ASSERT_TRUE(m_pack.GetSoundLoadInfo(0, &fileName, &format, &group, &bank, &loadingFlags));
    EXPECT_STREQ(fileName, "shot.ogg");
    EXPECT_EQ(bank, 44);
    EXPECT_EQ(group, -1);
    EXPECT_FALSE(m_pack.GetSoundLoadInfo(7, &fileName, &format, &group, &bank, &loadingFlags)); // uid 0 != 7
    EXPECT_FALSE(m_pack.GetSoundLoadInfo(9, &fileName, &format, &group, &bank, &loadingFlags));
}

// Both labels are equal once case is ignored. The later element has the lower uid, so the answer 0
// shows that document order decides and not the highest uid.
TEST_F(SoundPackTest, LabelsAreFoundWithoutCaseAndTheLaterElementWins) {
    ASSERT_TRUE(Load(Pack(R"(<sounds size="3"><sound uid="2" label="Step"/><sound uid="0" label="STEP"/></sounds>
        <events size="2"><event uid="1" label="Boom" value="0"/></events>)")));
    EXPECT_EQ(m_pack.FindSoundByLabel("step"), 0);
    EXPECT_EQ(m_pack.FindSoundByLabel("missing"), -1);
    EXPECT_EQ(m_pack.FindEventByLabel("bOOM"), 1);
    EXPECT_EQ(m_pack.FindEventByLabel(""), -1); // event 0 has no label
}

TEST_F(SoundPackTest, GroupsBanksAndMasksFillTheirRecordsByUid) {
    ASSERT_TRUE(Load(Pack(R"(<sounds size="3"><sound uid="0" group="2"/><sound uid="1" group="3"/>
            <sound uid="2" group="1"/></sounds>
        <groups size="2"><group uid="2" pos3d="yes" bus="AUX1" name="fx"/><group uid="1" pos3d="rel"/></groups>
        <groupmasks><groupmask label="Music" mask="12"/><groupmask label="MUSIC" mask="5"/><groupmask label="x"/>
        </groupmasks>
        <banks size="3"><bank uid="2" maxplaybacks="4" threshold="9" behaviour="steal lowest priority"/>
            <bank uid="3" behaviour="steal none"/></banks>)")));
    // Groups and banks hold one record more than their size, because the size itself is a valid
    // id: size 2 gives ids 0 to 2, and the banks' size 3 gives four records.
    EXPECT_EQ(m_pack.GetGroupCount(), 3);
    sonq::SoundPlayInfo info;
    ASSERT_TRUE(m_pack.GetSoundPlayInfo(0, &info));
    EXPECT_EQ(info.groupPos3d, 1);
    EXPECT_STREQ(info.groupBus, "AUX1");
    EXPECT_FALSE(m_pack.GetSoundPlayInfo(1, &info)); // group 3 is beyond the section
    // The group outputs come even when the group fails.
    int priority = -1, group = -1, pos3d = -1;
    // The start values are ones the load would not produce, so an output that was left alone can
    // be told from one that was written.
    uint8_t loop = 9;
    const char* bus = "untouched";
    EXPECT_FALSE(m_pack.GetSoundGroupInfo(1, &priority, &group, &loop, &pos3d, &bus));
    EXPECT_EQ(group, 3);
    EXPECT_EQ(pos3d, -1);
    EXPECT_STREQ(bus, "untouched");
    ASSERT_TRUE(m_pack.GetSoundGroupInfo(2, &priority, &group, &loop, &pos3d, &bus));
    EXPECT_EQ(pos3d, 2);

    // Three elements leave one entry: "Music" and "MUSIC" share the lower-case key, where the
    // later mask 5 replaces 12, and the element without a mask adds nothing.
    ASSERT_EQ(m_pack.GetGroupMasks().size(), 1u);
    EXPECT_EQ(m_pack.GetGroupMasks().at("music"), 5u);

    ASSERT_EQ(m_pack.GetBankCount(), 4);
    struct BankCase {
        int index;
        int threshold;
        int maxPlaybacks;
        int behaviour;
    };
    // Bank 0 is readable without an element because its default id 0 matches its index. Bank 1 has
    // the same default id, which does not match, so the lookup further down fails.
    const BankCase banks[] = {
        {0, -2147483647, 2147483647, 3}, // named by no element, still id 0
        {2, 9, 4, 1},
        {3, -2147483647, 2147483647, 3}, // an unknown keyword leaves the default
    };
    for (const BankCase& test : banks) {
        int threshold = 0, maxPlaybacks = 0, behaviour = 0;
        ASSERT_TRUE(m_pack.GetBankInfo(test.index, &threshold, &maxPlaybacks, &behaviour)) << test.index;
        EXPECT_EQ(threshold, test.threshold);
        EXPECT_EQ(maxPlaybacks, test.maxPlaybacks);
        EXPECT_EQ(behaviour, test.behaviour);
    }
    int unused = 0;
    EXPECT_FALSE(m_pack.GetBankInfo(1, &unused, &unused, &unused)); // id 0 != 1
    EXPECT_FALSE(m_pack.GetBankInfo(4, &unused, &unused, &unused));
}

// Event 0 asks for a no-repeat window of 5 with three members, so it is lowered to 3; its second
// parameter is the probability 0. Event 1 has 150 there, which is capped at 100. Empty pieces
// between separators are skipped, so "2;;150" still reads as two numbers.
TEST_F(SoundPackTest, EventParametersClampAndSplitTheirCustomTexts) {
    ASSERT_TRUE(Load(Pack(R"(<events size="4">
        <event uid="0" label="never" type="random" value="1, 2,,3" params="5 0"/>
        <event uid="1" label="capped" type="playlist" value="4 5" params="2;;150"/>
        <event uid="2" label="texts" value="x7" customparam="a;b;c" customparamqty="5"/>
        <event uid="3" label="huge" customparam="p;q" customparamqty="2000000000"/>
    </events>)")));
    const sonq::SoundPackEvent& never = *m_pack.GetEvent(0);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(never.members, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(never.noRepeat, 3);
    EXPECT_EQ(never.probability, 0);
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_EQ(m_log[0], "[SONQ W3] Playback probability of never is 0");
    // A probability of 0 is not a failure: the call succeeds and reports uid -1, meaning nothing
    // to play. False is kept for events that do not exist or have no members, and then the output
    // stays as it was.
    for (int trigger = 0; trigger < 4; ++trigger) {
        int uid = 99;
        ASSERT_TRUE(m_pack.ChooseEventSound(0, &uid));
        EXPECT_EQ(uid, -1);
    }
    EXPECT_EQ(m_pack.GetEvent(1)->probability, 100);
    EXPECT_EQ(m_pack.GetEvent(1)->noRepeat, 2);

    const sonq::SoundPackEvent& texts = *m_pack.GetEvent(2);
    EXPECT_EQ(texts.members, std::vector<int32_t>{0}); // not a number: 0
    ASSERT_EQ(texts.customParamCount, 3);              // lowered to the pieces present
    EXPECT_STREQ(texts.customParams[0], "a");
    EXPECT_STREQ(texts.customParams[2], "c");
    // The claimed two billion is cut to the two pieces in the text, so the attribute cannot raise
    // the count above what is there.
    ASSERT_EQ(m_pack.GetEvent(3)->customParamCount, 2);
    EXPECT_STREQ(m_pack.GetEvent(3)->customParams[1], "q");

    int untouched = 42;
    EXPECT_FALSE(m_pack.ChooseEventSound(4, &untouched));
    EXPECT_FALSE(m_pack.ChooseEventSound(3, &untouched)); // no members
    EXPECT_EQ(untouched, 42);
}

TEST_F(SoundPackTest, RandomEventsKeepTheirNoRepeatWindowAndPlaylistsCycle) {
    ASSERT_TRUE(Load(Pack(R"(<events size="3">
        <event uid="0" type="random" value="1 2 3" params="2"/>
        <event uid="1" type="pl_random" value="7 8 9"/>
        <event uid="2" type="playlist" value="7 8 9"/>
    </events>)")));
    std::vector<int> random;
    for (int trigger = 0; trigger < 30; ++trigger) {
        int uid = -1;
        ASSERT_TRUE(m_pack.ChooseEventSound(0, &uid));
        random.push_back(uid);
    }
    // With three members and a window of 2, only one member is free at each choice once two have
    // played. Any three triggers in a row must therefore hold all of 1, 2 and 3. Adding 3 to
    // start, instead of subtracting it from the size, keeps the unsigned arithmetic from wrapping.
    for (size_t start = 0; start + 3 <= random.size(); ++start) {
        EXPECT_EQ(std::set<int>(random.begin() + start, random.begin() + start + 3), (std::set<int>{1, 2, 3}))
            << "triggers from " << start;
    }
    for (int event : {1, 2}) {
        std::vector<int> played;
        for (int trigger = 0; trigger < 6; ++trigger) {
            int uid = -1;
            ASSERT_TRUE(m_pack.ChooseEventSound(event, &uid));
            played.push_back(uid);
        }
        // Only the plain playlist has a known first member. The pl_random one may begin anywhere,
        // for example 8 9 7 8 9 7, but then keeps the same cyclic order.
        if (event == 2) {
            EXPECT_EQ(played[0], 7);
        }
        for (size_t i = 1; i < played.size(); ++i) {
            EXPECT_EQ(played[i], played[i - 1] == 9 ? 7 : played[i - 1] + 1) << "event " << event;
        }
    }
    // Over several seeds the shuffled playlist starts at more than one place.
    std::set<int> starts;
    for (int32_t seed : {1, 2, 3, 4, 5, 6, 7, 8}) {
        vantor::os::Randomizer::setSeed(seed * 7919);
        // A fresh pack for each seed, read before any trigger: nextIndex is then the start chosen
        // during the load, not a place that playback has reached.
        sonq::SoundPack pack;
        ASSERT_TRUE(pack.Load(m_sandbox
                                  .Write("pack.xml", Pack(R"(<events size="1">
            <event uid="0" type="pl_random" value="7 8 9"/></events>)"))
                                  .c_str()));
        starts.insert(pack.GetEvent(0)->nextIndex);
    }
    EXPECT_GT(starts.size(), 1u);
}

TEST_F(SoundPackTest, UnreadableFilesFailAndBadTextOrSizesLoadNothing) {
    // The good load comes first so that the failed one below has something to empty.
    ASSERT_TRUE(Load(Pack(R"(<sounds size="2"><sound uid="1" label="a"/></sounds>)")));
    EXPECT_EQ(m_pack.GetSoundCount(), 2);
    // A file that cannot be read empties the tables and fails.
    EXPECT_FALSE(m_pack.Load((m_sandbox.Root() / "missing.xml").c_str()));
    EXPECT_EQ(m_pack.GetSoundCount(), 0);
    EXPECT_FALSE(Load(""));

    // The result tells whether the file could be read, not whether its text made sense: broken XML
    // returns true and leaves the tables empty.
    EXPECT_TRUE(Load("<soundpack><sounds size=\"2\"><sound uid=\"1\"</soundpack>"));
    EXPECT_EQ(m_pack.GetSoundCount(), 0);
    EXPECT_EQ(m_pack.GetGroupCount(), 0);

    m_log.clear();
    // Sounds, groups and events are each one step or more above their limit, and each logs one
    // line. Banks with size 255 are accepted and hold 256 records with the extra one, so three
    // lines are expected, not four.
    ASSERT_TRUE(Load(Pack(R"(<sounds size="1000000000"><sound uid="5"/></sounds><groups size="256"/>
        <banks size="255"/><events size="32769"/>)")));
    EXPECT_EQ(m_pack.GetSoundCount(), 0);
    EXPECT_EQ(m_pack.GetGroupCount(), 0);
    EXPECT_EQ(m_pack.GetBankCount(), 256);
    EXPECT_EQ(m_pack.GetEventCount(), 0);
    ASSERT_EQ(m_log.size(), 3u);
    EXPECT_EQ(m_log[0], "[SONQ W1] Sound pack section sounds has size 1000000000, above its limit of 32768: "
                        "section skipped");
}

// A missing section leaves its table empty; a section without "size" counts as size 0, so groups and banks
// then hold the record of id 0 alone.
TEST_F(SoundPackTest, SectionsSizeTheirTablesAndMissingOnesLeaveThemEmpty) {
    struct SectionCase {
        const char* groupsAndBanks;
        int records; // of each of the two tables
    };
    const SectionCase cases[] = {
        {"", 0},
        {"<groups/><banks/>", 1},
        {R"(<groups size="0"/><banks size="0"/>)", 1},
        {R"(<groups size="3"/><banks size="3"/>)", 4},
    };
    for (const SectionCase& test : cases) {
        SCOPED_TRACE(test.groupsAndBanks);
        // The sound names group 0 in each case, so whether its play info can be had depends only
        // on group 0 having a record.
        ASSERT_TRUE(Load(Pack(std::string(R"(<sounds size="1"><sound uid="0" group="0"/></sounds>)") +
                              test.groupsAndBanks)));
        EXPECT_EQ(m_pack.GetGroupCount(), test.records);
        EXPECT_EQ(m_pack.GetBankCount(), test.records);
        int threshold = 0, maxPlaybacks = 0, behaviour = 0;
        EXPECT_EQ(m_pack.GetBankInfo(0, &threshold, &maxPlaybacks, &behaviour), test.records > 0);
        sonq::SoundPlayInfo info;
        EXPECT_EQ(m_pack.GetSoundPlayInfo(0, &info), test.records > 0);
    }

    // Sounds and events the same way, without the extra record.
    ASSERT_TRUE(Load(Pack("<sounds/><events/>")));
    EXPECT_EQ(m_pack.GetSoundCount(), 0);
    EXPECT_EQ(m_pack.GetEventCount(), 0);
    // The size alone creates the records; no child element is needed.
    ASSERT_TRUE(Load(Pack(R"(<sounds size="3"/><events size="3"/>)")));
    EXPECT_EQ(m_pack.GetSoundCount(), 3);
    EXPECT_EQ(m_pack.GetEventCount(), 3);
}

} // namespace
