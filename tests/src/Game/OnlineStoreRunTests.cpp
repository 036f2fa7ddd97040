// Coin packs bought in the running program, as tools/bundle/online-store.input plays it against the online stand-in
// program selling coins: "bob" signs in, the hub's STORE shows the coin store (its title, each pack's price and the
// balance, pictured), BUY buys the first pack, whose receipt the e-commerce server validates; the new balance is
// written into bob's profile on the back end, and only then are the coins counted and the thanks shown; the
// platform's payment is finished once. The store's BACK and the online menus' BACK return to the title. A validation
// cut short is asked again; a hostile one buys nothing and shows the store's failure. When the back end's storage
// takes the profile's write and never answers it, no coins are counted: the write times out, the store's failure is
// shown, and the run ends cleanly. A kill after the storage stored the write leaves the pack counted once.

#include "tests/src/Game/OnlineStandInRun.h"
#include "tests/support/PngPicture.h"
#include "tests/support/SampleRuns.h"
#include "tools/menus/SampleMainMenu.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace gametest {
// Its own namespace: the whole-program tests share names in a unity build.
namespace onlinestorerun {
namespace {

std::string ScreenInFront(int32_t screen) {
    return "[menu] screen " + std::to_string(screen) + " in front\n";
}

// The data of the record whose name ("owner/key") ends with the key in the stand-in's kept storage file ("stand-in
// storage 1", then per record "NAME_LENGTH DATA_LENGTH", a line break, the name, the data and a line break); "" when
// there is none.
std::string KeptRecord(const std::filesystem::path& file, const std::string& key) {
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    size_t at = text.find('\n');
    while (at != std::string::npos && at + 1 < text.size()) {
        const size_t lineEnd = text.find('\n', at + 1);
        if (lineEnd == std::string::npos) {
            break;
        }
        std::istringstream lengths(text.substr(at + 1, lineEnd - at - 1));
        size_t nameLength = 0;
        size_t dataLength = 0;
        if (!(lengths >> nameLength >> dataLength) || lineEnd + 1 + nameLength + dataLength > text.size()) {
            break;
        }
        const std::string name = text.substr(lineEnd + 1, nameLength);
        if (name.size() >= key.size() && name.compare(name.size() - key.size(), key.size(), key) == 0) {
            return text.substr(lineEnd + 1 + nameLength, dataLength);
        }
        at = lineEnd + 1 + nameLength + dataLength;
    }
    return "";
}

// A box of a picture, in fractions of its width and height.
struct TextBox {
    double left;
    double right;
    double top;
    double bottom;
};

// The share of the box's pixels whose colour passes the test.
template <typename Test> double PixelShare(const tests::PngPicture& picture, const TextBox& box, Test test) {
    size_t passed = 0;
    size_t all = 0;
    for (int y = static_cast<int>(box.top * picture.height); y < static_cast<int>(box.bottom * picture.height); ++y) {
        for (int x = static_cast<int>(box.left * picture.width); x < static_cast<int>(box.right * picture.width); ++x) {
            passed += test(picture.At(x, y, 0), picture.At(x, y, 1), picture.At(x, y, 2)) ? 1 : 0;
            ++all;
        }
    }
    return all != 0 ? static_cast<double>(passed) / static_cast<double>(all) : 0.0;
}

// The share of the box's pixels that are a text's light ink (every channel 200 or more).
double InkShare(const tests::PngPicture& picture, const TextBox& box) {
    return PixelShare(picture, box, [](int r, int g, int b) { return r >= 200 && g >= 200 && b >= 200; });
}

// The input script with one more step at the frame (before the steps of later frames), written into the folder.
std::string WithStep(const std::string& input, int frame, const std::string& step, const tests::TempSandbox& folder) {
    std::ifstream in(input);
    std::string steps;
    bool added = false;
    for (std::string line; std::getline(in, line);) {
        if (!added && !line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) != 0 &&
            std::stoi(line) > frame) {
            steps += std::to_string(frame) + " " + step + "\n";
            added = true;
        }
        steps += line + "\n";
    }
    if (!added) {
        steps += std::to_string(frame) + " " + step + "\n";
    }
    const std::filesystem::path path = folder.Temp() / "with-step.input";
    std::ofstream(path, std::ios::binary) << steps;
    return path.string();
}

// The share of the box's pixels that differ clearly between two pictures of one size.
double ChangedShare(const tests::PngPicture& a, const tests::PngPicture& b, const TextBox& box) {
    size_t changed = 0;
    size_t all = 0;
    for (int y = static_cast<int>(box.top * a.height); y < static_cast<int>(box.bottom * a.height); ++y) {
        for (int x = static_cast<int>(box.left * a.width); x < static_cast<int>(box.right * a.width); ++x) {
            int difference = 0;
            for (int channel = 0; channel < 3; ++channel) {
                difference += std::abs(a.At(x, y, channel) - b.At(x, y, channel));
            }
            changed += difference > 48 ? 1 : 0;
            ++all;
        }
    }
    return all != 0 ? static_cast<double>(changed) / static_cast<double>(all) : 0.0;
}

// The number N of the log's first "[store] writing coins N " line; -1 when there is none.
int WrittenCoins(const std::string& log) {
    const std::string marker = "[store] writing coins ";
    const size_t at = log.find(marker);
    return at != std::string::npos ? std::atoi(log.c_str() + at + marker.size()) : -1;
}

TEST(OnlineStoreRunTest, BobBuysACoinPackInTheOnlineStoreAndReturnsToTheTitle) {
    const tests::TempSandbox run;
    const tests::TempSandbox work;
    // The hub before STORE, the store's list before BUY, the thanks up over the store (the script answers it at
    // frame 1150, so it stays until then), and the store after the purchase.
    const std::filesystem::path hub = work.Temp() / "hub.png";
    const std::filesystem::path store = work.Temp() / "store.png";
    const std::filesystem::path thanks = work.Temp() / "thanks.png";
    const std::filesystem::path bought = work.Temp() / "bought.png";
    const StandInRun road = RunAgainstOnlineStandIn(
        run, work, WithStep(tests::FindSampleRun("online-store").Input(), 1150, "alert OK", work),
        tests::FindSampleRun("online-store").Frames(), {"--coin-store"},
        {"--picture", hub.string() + "@740", "--picture", store.string() + "@850", "--picture",
         thanks.string() + "@1149", "--picture", bought.string() + "@1155"});
    EXPECT_EQ(road.standInStatus, 0);
    ExpectCleanEnd(road.program);
    const std::string& log = road.program.output;
    const std::string& standInLog = road.standInLog;

    // The store's list, the purchase of its first pack, the coins counted, the thanks; then back through the hub
    // and the options screen to the main menu. The payment is finished after the coins were counted (beside the
    // thanks: the platform's thread finishes it).
    const std::vector<std::string> steps{"[online] signed in\n",
                                         ScreenInFront(tools::kSampleOnlineHubScreen),
                                         ScreenInFront(tools::kSampleStoreScreen),
                                         "[store] buying 1 x coins.100\n",
                                         "[store] delivered coins coins.100 100\n",
                                         "[app] alert \"\": Thank you for your purchase [OK]\n",
                                         ScreenInFront(tools::kSampleOnlineHubScreen),
                                         ScreenInFront(tools::kSampleOptionsScreen),
                                         ScreenInFront(tools::kSampleMainMenuScreen)};
    EXPECT_EQ(TextsInOrder(log, steps), steps) << log;
    const std::vector<std::string> finished{"[store] delivered coins coins.100 100\n",
                                            "[store] platform finished transaction "};
    EXPECT_EQ(TextsInOrder(log, finished), finished) << log;
    EXPECT_EQ(CountOf(log, "[store] delivered coins "), 1u) << log;
    EXPECT_EQ(CountOf(log, "[store] platform finished transaction "), 1u) << log;
    EXPECT_EQ(log.find("names no screen"), std::string::npos) << log;
    // The receipt validated, the profile with the new balance written, then the delivery confirmed, once each.
    const std::vector<std::string> requests{"[stand-in] store transaction ok\n",
                                            "[stand-in] backend POST /data/me/key2_01 ok\n",
                                            "[stand-in] store end_transaction ok\n"};
    EXPECT_EQ(TextsInOrder(standInLog, requests), requests) << standInLog;
    EXPECT_EQ(CountOf(standInLog, "[stand-in] store transaction "), 1u) << standInLog;
    EXPECT_EQ(CountOf(standInLog, "[stand-in] backend POST /data/me/key2_01 "), 1u) << standInLog;
    ExpectNoSecretInTheClear({log, standInLog}, run.Root());

    // The store's own title where the hub shows "ONLINE", each pack's price at its row's right, and the balance in
    // the title band: 0 before the purchase, 100 after it.
    const tests::PngPicture hubPicture = tests::ReadPngPicture(hub);
    const tests::PngPicture storePicture = tests::ReadPngPicture(store);
    const tests::PngPicture boughtPicture = tests::ReadPngPicture(bought);
    ASSERT_FALSE(storePicture.rgba.empty());
    ASSERT_EQ(hubPicture.width, storePicture.width);
    ASSERT_EQ(boughtPicture.width, storePicture.width);
    const TextBox title{0.35, 0.65, 0.04, 0.15};
    EXPECT_GT(InkShare(storePicture, title), 0.05);
    EXPECT_GT(ChangedShare(hubPicture, storePicture, title), 0.05) << "not the hub's title";
    for (const TextBox price : {TextBox{0.64, 0.77, 0.28, 0.38}, TextBox{0.64, 0.77, 0.46, 0.56}}) {
        EXPECT_GT(InkShare(storePicture, price), 0.02) << "the price at " << price.top;
    }
    const TextBox balance{0.815, 0.99, 0.05, 0.15};
    EXPECT_GT(InkShare(storePicture, balance), 0.0) << "the balance before";
    EXPECT_GT(InkShare(boughtPicture, balance), 2 * InkShare(storePicture, balance)) << "100 after, 0 before";

    // The thanks drawn as the device's alert: a light panel in the middle of the dimmed store, its message's dark ink
    // in the panel's upper part and its OK's blue ink in the lower part; the store around it is darker.
    const tests::PngPicture thanksPicture = tests::ReadPngPicture(thanks);
    ASSERT_EQ(thanksPicture.width, storePicture.width);
    // Both boxes lie inside the panel, so their dark and blue pixels are its texts.
    const TextBox message{0.3, 0.7, 0.38, 0.5};
    const TextBox button{0.3, 0.7, 0.52, 0.62};
    EXPECT_GT(InkShare(thanksPicture, TextBox{0.3, 0.7, 0.34, 0.66}), 0.5) << "the panel";
    EXPECT_GT(PixelShare(thanksPicture, message, [](int r, int g, int b) { return r < 100 && g < 100 && b < 100; }),
              0.01)
        << "the message";
    EXPECT_GT(PixelShare(thanksPicture, button, [](int r, int, int b) { return b > 200 && r < 120; }), 0.005)
        << "the button";
    EXPECT_EQ(InkShare(thanksPicture, title), 0.0) << "the store's title dimmed behind it";
}

// The e-commerce server cuts its validation of the receipt in mid-reply, or answers it with an amount past any
// counter, a product id of 100,000 characters and 100,000 fields. A cut validation is asked again, and the whole
// answer of the second delivers the pack once; the hostile answer delivers nothing and the store shows its failure.
// Either way the script's BACK steps return to the title.
TEST(OnlineStoreRunTest, ACutValidationIsAskedAgainAndAHostileOneBuysNothingThenTheTitle) {
    const struct {
        const char* name;
        std::vector<std::string> switches;
        std::vector<std::string> standInLines;
        const char* outcome;
    } cases[] = {
        // The store's start asks for its configuration and its catalogue; the third request is the validation.
        {"cut",
         {"--cut-after", "store:2"},
         {"[stand-in] store transaction cut\n", "[stand-in] store transaction ok\n",
          "[stand-in] backend POST /data/me/key2_01 ok\n", "[stand-in] store end_transaction ok\n"},
         "[store] delivered coins coins.100 100\n"},
        {"hostile",
         {"--hostile", "store"},
         {"[stand-in] store transaction hostile\n"},
         "[app] alert \"\": The purchase failed [OK]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tests::TempSandbox run;
        const tests::TempSandbox work;
        std::vector<std::string> switches{"--coin-store"};
        switches.insert(switches.end(), c.switches.begin(), c.switches.end());
        const StandInRun road = RunAgainstOnlineStandIn(run, work, tests::FindSampleRun("online-store").Input(),
                                                        tests::FindSampleRun("online-store").Frames(), switches);
        EXPECT_EQ(road.standInStatus, 0);
        ExpectCleanEnd(road.program);
        const std::string& log = road.program.output;
        EXPECT_EQ(TextsInOrder(road.standInLog, c.standInLines), c.standInLines) << road.standInLog;
        const bool delivers = std::string(c.name) == "cut";
        EXPECT_EQ(CountOf(road.standInLog, "[stand-in] backend POST /data/me/key2_01"), delivers ? 1u : 0u)
            << road.standInLog;
        const std::vector<std::string> steps{"[store] buying 1 x coins.100\n", c.outcome,
                                             ScreenInFront(tools::kSampleOnlineHubScreen),
                                             ScreenInFront(tools::kSampleOptionsScreen),
                                             ScreenInFront(tools::kSampleMainMenuScreen)};
        EXPECT_EQ(TextsInOrder(log, steps), steps) << log;
        EXPECT_EQ(CountOf(log, "[store] delivered coins "), delivers ? 1u : 0u) << log;
        EXPECT_EQ(CountOf(log, "Thank you for your purchase"), delivers ? 1u : 0u) << log;
        ExpectNoSecretInTheClear({log, road.standInLog}, run.Root());
    }
}

// The storage holds the profile's write unanswered: the purchase is validated, but the coins are never counted; the
// write's time-out (30 to 32 seconds of game time: up to 1,920 frames after BUY at frame 860) ends the delivery in
// the store's failure alert. The run stays in the store (the script's steps up to BUY): the store shows its failure
// while it is in front.
TEST(OnlineStoreRunTest, StorageSilentDuringACoinPurchaseCountsNoCoinsAndShowsTheStoresFailure) {
    const tests::TempSandbox run;
    const tests::TempSandbox work;
    const std::string input = StepsBefore(SAMPLE_ONLINE_STORE_INPUT, 1000, work);
    const StandInRun road = RunAgainstOnlineStandIn(run, work, input, 2900, {"--coin-store", "--silent-storage"});
    EXPECT_EQ(road.standInStatus, 0);
    ExpectCleanEnd(road.program);
    const std::string& log = road.program.output;
    const std::string& standInLog = road.standInLog;
    EXPECT_NE(standInLog.find("[stand-in] store transaction ok\n"), std::string::npos) << standInLog;
    EXPECT_NE(standInLog.find("[stand-in] backend POST /data/me/key2_01 unanswered\n"), std::string::npos)
        << standInLog;
    const std::vector<std::string> steps{"[store] buying 1 x coins.100\n",
                                         "[app] alert \"\": The purchase failed [OK]\n"};
    EXPECT_EQ(TextsInOrder(log, steps), steps) << log;
    EXPECT_EQ(log.find("[store] delivered coins"), std::string::npos) << log;
    EXPECT_EQ(log.find("Thank you for your purchase"), std::string::npos) << log;
    ExpectNoSecretInTheClear({log, standInLog}, run.Root());
}

// Killed after the back end stored the profile's coin write, before its answer came: the restart in the same sandbox
// (the stand-in's storage kept between its runs, as the real back end keeps it) signs in again, writes the
// journalled balance once more, the same value, and finishes the purchase without another validation. The profile
// holds the pack once, the coins are counted once and the payment is finished once.
TEST(OnlineStoreRunTest, AKillAfterTheBackEndCoinWriteCountsThePackOnceAfterTheRestart) {
    const tests::TempSandbox run;
    const tests::TempSandbox work;
    ASSERT_TRUE(tools::SampleBundle(run.Root()).WriteAll());
    const auto programArguments = [&](const std::string& input) {
        return std::vector<std::string>{"--sandbox",      run.Root().string(),   "--input", input, "--frames", "4000",
                                        "--virtual-time", "--skip-unseen-frames"};
    };
    const auto standInArguments = [&](const std::string& fault) {
        std::vector<std::string> arguments{"--sandbox", run.Root().string(), "--seconds", "300", "--coin-store"};
        if (!fault.empty()) {
            arguments.push_back(fault);
        }
        return arguments;
    };
    const std::string heldWrite = "[stand-in] backend POST /data/me/key2_01 unanswered\n";

    tests::StandInProcess lossy(ONLINE_STANDIN_PROGRAM, standInArguments("--storage-loses-answers"),
                                work.Temp() / "standin-1.log");
    ASSERT_TRUE(lossy.WaitFor("online stand-in ready")) << lossy.Log();
    const tests::ProgramRun killed = tests::RunProgramUntilOutput(
        VESK3_PROGRAM, programArguments(StepsBefore(SAMPLE_ONLINE_STORE_INPUT, 1000, work, "", "buy.input")),
        work.Temp() / "killed.log", "[store] buying 1 x coins.100", SIGKILL,
        [&] { return lossy.Log().find(heldWrite) != std::string::npos; });
    ASSERT_GE(killed.signalToExitMs, 0) << killed.output;
    EXPECT_EQ(lossy.Stop(), 0);
    const std::string lossyLog = lossy.Log();
    EXPECT_EQ(killed.output.find("[store] delivered coins"), std::string::npos) << killed.output;
    // The balance with the pack, as the back end stored it.
    const std::filesystem::path storage = run.Root() / "temp" / "online-backend-storage";
    const std::string stored = KeptRecord(storage, "/key2_01");
    const int balance = std::atoi(stored.c_str());
    ASSERT_GE(balance, 100) << stored;
    EXPECT_EQ(WrittenCoins(killed.output), balance) << killed.output;

    // Signed in again, up to the hub's STORE: the open purchase ends by itself.
    tests::StandInProcess standIn(ONLINE_STANDIN_PROGRAM, standInArguments(""), work.Temp() / "standin-2.log");
    ASSERT_TRUE(standIn.WaitFor("online stand-in ready")) << standIn.Log();
    const std::string finished = "[store] platform finished transaction ";
    const tests::ProgramRun restarted = tests::RunProgramUntilOutput(
        VESK3_PROGRAM, programArguments(StepsBefore(SAMPLE_ONLINE_STORE_INPUT, 860, work, "", "sign-in.input")),
        work.Temp() / "restarted.log", finished, SIGTERM);
    ASSERT_GE(restarted.signalToExitMs, 0) << restarted.output;
    EXPECT_EQ(standIn.Stop(), 0);
    const std::string standInLogs = lossyLog + standIn.Log();
    const std::string& log = restarted.output;

    EXPECT_EQ(WrittenCoins(log), balance) << "the journalled balance, not one more pack\n" << log;
    EXPECT_EQ(CountOf(log, "[store] delivered coins coins.100 100\n"), 1u) << log;
    EXPECT_EQ(CountOf(killed.output + log, finished), 1u) << log;
    EXPECT_EQ(CountOf(standInLogs, "[stand-in] store transaction "), 1u) << "one validation\n" << standInLogs;
    EXPECT_EQ(CountOf(standInLogs, "[stand-in] store end_transaction ok\n"), 1u) << standInLogs;
    EXPECT_EQ(std::atoi(KeptRecord(storage, "/key2_01").c_str()), balance) << "the profile holds the pack once";
    std::ifstream kept(run.Root() / "store-transactions.txt", std::ios::binary);
    const std::string transactions{std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()};
    EXPECT_EQ(transactions.find("transaction "), std::string::npos) << "nothing left unfinished with the platform";
    ExpectNoSecretInTheClear({killed.output, log, standInLogs}, run.Root());
}

} // namespace
} // namespace onlinestorerun
} // namespace gametest
