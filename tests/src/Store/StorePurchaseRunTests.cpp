// The program buys credit packs: pointed by its bundle's settings at the e-commerce stand-in (HTTPS, the
// test CA) and given the platform store's product list and receipt key in its sandbox, the pause screen's
// store page (the bundle's pause-store.input) buys the 100 pack, whose signed receipt the stand-in validates;
// the credits are delivered and saved, the consumable's delivery confirmed and the payment finished, in that
// order. The purchase survives a restart and a kill, and a forged receipt buys nothing.
#include "Data/CDataStream.h"
#include "Data/CSaveCipher.h"
#include "Data/ProtectValue.h"
#include "Player/CWeaponUpgrades.h"
#include "Save/SaveFileContainer.h"
#include "platform/store/PaymentTransaction.h"
#include "platform/store/Receipt.h"

#include "tests/support/MemoryFileDevice.h"
#include "tests/support/PngPicture.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SampleRuns.h"
#include "tests/support/StoreStandIns.h"
#include "tests/support/TempSandbox.h"
#include "tools/bundle/SampleBundle.h"
#include "tools/bundle/SampleSaveSealKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace storetest {
namespace purchaserun {
namespace {

using Exchange = vesk::testing::LocalHttpServer::Exchange;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Standard base64 back to bytes; empty for a text that is not base64.
std::string DecodeBase64(const std::string& text) {
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    uint32_t bits = 0;
    int count = 0;
    for (const char symbol : text) {
        if (symbol == '=') {
            break;
        }
        const size_t value = kAlphabet.find(symbol);
        if (value == std::string::npos) {
            return "";
        }
        bits = (bits << 6) | static_cast<uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<char>((bits >> count) & 0xff));
        }
    }
    return bytes;
}

// The numbers N of the log's "[store] state N" lines, in order.
std::vector<int> StoreStates(const std::string& log) {
    std::vector<int> states;
    const std::regex line(R"(\[store\] state (-?\d+))");
    for (auto found = std::sregex_iterator(log.begin(), log.end(), line); found != std::sregex_iterator(); ++found) {
        states.push_back(std::stoi((*found)[1].str()));
    }
    return states;
}

size_t Count(const std::string& log, const std::string& text) {
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) {
        ++count;
    }
    return count;
}

// The log's store lines ("[store] ..."), in order.
std::vector<std::string> StoreLines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream text(log);
    std::string line;
    while (std::getline(text, line)) {
        if (line.rfind("[store] ", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The share of pixels of the box (fractions of the width and the height) that differ clearly between the two
// pictures.
double ChangedShareIn(const tests::PngPicture& a, const tests::PngPicture& b, double left, double right, double top,
                      double bottom) {
    size_t changed = 0;
    size_t all = 0;
    for (int y = static_cast<int>(top * a.height); y < static_cast<int>(bottom * a.height); ++y) {
        for (int x = static_cast<int>(left * a.width); x < static_cast<int>(right * a.width); ++x) {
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

// The share of pixels of the band (rows top to bottom, fractions of the height; the middle three quarters of
// the width) that differ clearly between the two pictures.
double ChangedShare(const tests::PngPicture& a, const tests::PngPicture& b, double top, double bottom) {
    return ChangedShareIn(a, b, 1.0 / 8.0, 7.0 / 8.0, top, bottom);
}

// The balance a credit file holds, and the transactions of its delivered purchases; -1 when there is none or it
// is refused.
int32_t SavedCredits(const std::string& file, std::vector<std::string>* delivered = nullptr) {
    CSaveCipher cipher;
    cipher.Init(*ParseSaveSealKey(tools::kSampleSaveSealKey));
    const vantor::Ptr<tests::MemoryFileSystem> files(new tests::MemoryFileSystem);
    files->files["a6.dat"] = file;
    CDataStream stream(16);
    CWeaponUpgrades::FileContent content;
    if (file.empty() || !ReadSaveFile(*files, "a6.dat", CWeaponUpgrades::kFileFormat, stream) ||
        CWeaponUpgrades::ReadContent(stream, content) != nullptr) {
        return -1;
    }
    if (delivered != nullptr) {
        *delivered = content.delivered;
    }
    return UnprotectValue(content.balanceWord, true);
}

// What the stand-in was asked, one word a request: "config", or the POST's action.
std::vector<std::string> Calls(const std::vector<Exchange>& requests) {
    std::vector<std::string> calls;
    for (const Exchange& exchange : requests) {
        if (exchange.method == "GET" && exchange.target.rfind("/config/", 0) == 0) {
            calls.emplace_back("config");
        } else if (exchange.parameters.count("action") != 0) {
            calls.push_back(exchange.parameters.at("action"));
        }
    }
    return calls;
}

std::vector<Exchange> Posts(const std::vector<Exchange>& requests, const std::string& action) {
    std::vector<Exchange> found;
    for (const Exchange& exchange : requests) {
        const auto named = exchange.parameters.find("action");
        if (named != exchange.parameters.end() && named->second == action) {
            found.push_back(exchange);
        }
    }
    return found;
}

// The credit packs the stand-ins sell: the catalogue names the 500 pack first, the store page lists the
// smaller amount first. The extra product-list lines script how the 500 pack's payment ends.
std::string Packs(const std::string& outcomeOf500) {
    return "item id=credits.500|title=Sack of credits|amount=500|virtual_cash_type=credit\n"
           "item id=credits.100|title=Handful of credits|amount=100|virtual_cash_type=credit\n" +
           outcomeOf500;
}

class StorePurchaseRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(vesk::testing::TestCertificates::Make(sandbox.Temp() / "certificates", certificates));
        standIns = std::make_unique<vesk::testing::StoreStandIns>(certificates);
        ASSERT_TRUE(standIns->IsRunning());
        ASSERT_TRUE(WriteBundle(sandbox));
    }
    // The sample bundle, with the settings that name the stand-ins and trust their CA, and the save seal's key.
    bool WriteBundle(const tests::TempSandbox& folder) const {
        tools::SampleBundle bundle(folder.Root());
        return bundle.WriteAll() && bundle.Write("certificates/ca.pem", ReadFile(certificates.caPath)) &&
               bundle.Write("oconf.bar", "PRX: 18154\nCAFilePath: certificates/ca.pem\nEcommerceHost: " +
                                             standIns->Server().Host() + "\nStoreConfigHost: localhost\n" +
                                             "StoreConfigPort: " + std::to_string(standIns->Server().Port()) +
                                             "\nSaveSealKey: " + tools::kSampleSaveSealKey + "\n");
    }

    std::vector<std::string> Arguments(const std::string& input, int frames) const {
        std::vector<std::string> arguments = {"--sandbox", active->Root().string(), "--level", "sample"};
        if (!input.empty()) {
            arguments.insert(arguments.end(), {"--input", input});
        }
        // The default screen's points at scale 1: the same layout, so the script's taps land where they do there,
        // and a quarter of the pixels for the software rasteriser; the pictures' checks look at shares of the page.
        // A run without a script touches nothing and is pictured by no check: 160 x 240 points, a quarter of those
        // pixels again.
        arguments.insert(arguments.end(), {"--frames", std::to_string(frames), "--virtual-time", "--screen",
                                           input.empty() ? "160x240@1" : "320x480@1"});
        return arguments;
    }
    // The pause screen's store page buys the first row, then the second; with a picture path, the store page
    // is pictured before the first tap on it.
    // With a second path, the page is pictured again once the first purchase's alert is answered.
    tests::ProgramRun Buy(const std::string& name, int frames = tests::FindSampleRun("pause-store").Frames(),
                          const std::string& picture = "", const std::string& pictureAfterPurchase = "") {
        std::vector<std::string> arguments = Arguments(tests::FindSampleRun("pause-store").Input(), frames);
        if (!picture.empty()) {
            arguments.insert(arguments.end(), {"--picture", (active->Temp() / picture).string() + "@86"});
        }
        if (!pictureAfterPurchase.empty()) {
            arguments.insert(arguments.end(),
                             {"--picture", (active->Temp() / pictureAfterPurchase).string() + "@256"});
        }
        return tests::RunProgram(VESK3_PROGRAM, arguments, active->Temp() / name);
    }
    // A run that buys nothing: the store starts, gets what the platform still holds unfinished, and ends.
    tests::ProgramRun Restart(const std::string& name) {
        return tests::RunProgram(VESK3_PROGRAM, Arguments("", 300), active->Temp() / name);
    }
    std::string Credits() const { return sandbox.Read("Documents/a6.dat"); }
    bool Unfinished() const {
        return sandbox.Read(iap::KeptTransactions::kFileName).find("transaction ") != std::string::npos;
    }
    // No save file was left half-written or kept aside as damaged.
    bool SavesWhole() const {
        for (const auto& entry : std::filesystem::directory_iterator(sandbox.Root() / "Documents")) {
            const std::string file = entry.path().filename().string();
            if (file.find(".tmp") != std::string::npos || file.find("damaged") != std::string::npos) {
                return false;
            }
        }
        return true;
    }

    tests::TempSandbox sandbox;
    // The sandbox the runs go to.
    const tests::TempSandbox* active = &sandbox;
    vesk::testing::TestCertificates certificates;
    std::unique_ptr<vesk::testing::StoreStandIns> standIns;
};

// Run 1 buys the 100 pack (the 500 pack's payment is cancelled on the platform, code 2); run 2 starts again
// in the same sandbox, with a catalogue of no items, and finds the credits saved, with nothing sent again.
// Its store page, pictured, lacks the two row bands of run 1's.
TEST_F(StorePurchaseRunTest, ACreditPackIsValidatedDeliveredSavedConfirmedAndFinishedOnce) {
    standIns->Serve(Packs("outcome credits.500 failed 2\n"), sandbox.Root());
    const tests::ProgramRun first = Buy("run-1.log", 460, "packs.png", "bought.png");
    ASSERT_EQ(first.status, 0) << first.output;
    const std::string& log = first.output;

    const std::vector<int> states = StoreStates(log);
    ASSERT_GE(states.size(), 4u) << log;
    EXPECT_EQ(std::vector<int>(states.begin(), states.begin() + 4), (std::vector<int>{1, 5, 2, 5}))
        << "initialised, ready, building the list, ready";
    const size_t bought100 = log.find("[store] buying 1 x credits.100");
    const size_t bought500 = log.find("[store] buying 1 x credits.500");
    const size_t credited = log.find("[store] delivered credits credits.100 100");
    const size_t finished = log.find("[store] platform finished transaction");
    ASSERT_NE(bought100, std::string::npos) << log;
    ASSERT_NE(credited, std::string::npos) << log;
    ASSERT_NE(finished, std::string::npos) << log;
    EXPECT_LT(bought100, bought500) << "the first row is the smaller pack";
    EXPECT_LT(bought100, credited);
    EXPECT_LT(credited, finished) << "credited before the platform finish";
    EXPECT_EQ(Count(log, "[store] delivered credits "), 1u);
    EXPECT_EQ(Count(log, "(credits.100)"), 1u) << "the platform finished the purchase once";
    EXPECT_NE(log.find("delivered for credits.100: balance"), std::string::npos);
    EXPECT_NE(log.find(", saved"), std::string::npos) << "the balance is saved";
    EXPECT_NE(log.find("[app] alert \"\": Contacting the store []"), std::string::npos) << "the purchase's wait";
    EXPECT_EQ(log.find("[app] alert \"\":  []"), std::string::npos) << "no alert without a text";

    const std::vector<Exchange> requests = standIns->Server().Requests();
    std::vector<std::string> calls = Calls(requests);
    // A refresh of the list when the application becomes active again asks the catalogue once more.
    calls.erase(std::unique(calls.begin(), calls.end()), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"config", "contentlist", "transaction", "end_transaction"}))
        << "validated, then confirmed once; the cancelled payment is never sent";
    const std::vector<Exchange> validations = Posts(requests, "transaction");
    ASSERT_EQ(validations.size(), 1u);
    iap::Receipt receipt;
    const std::string key = ReadFile(sandbox.Root() / iap::Receipt::kKeyFileName);
    ASSERT_TRUE(
        iap::VerifyReceipt(DecodeBase64(validations[0].parameters.at("rdata")), standIns->ReceiptKey(), receipt))
        << "the receipt the platform issued";
    EXPECT_EQ(receipt.product, "credits.100");
    EXPECT_NE(log.find("[store] platform finished transaction " + receipt.transaction + " (credits.100)"),
              std::string::npos);
    EXPECT_EQ(log.find(receipt.signature), std::string::npos) << "no receipt is logged";
    EXPECT_EQ(log.find(key.substr(0, 16)), std::string::npos) << "the receipt key is never logged";
    EXPECT_FALSE(Unfinished()) << "nothing is left unfinished with the platform";
    const std::string saved = Credits();
    EXPECT_FALSE(saved.empty()) << "the saved balance";
    EXPECT_TRUE(SavesWhole());

    const size_t postsBefore = standIns->Server().Requests().size();
    standIns->Server().SetCatalogue(vesk::testing::EcommerceStandIn::CatalogueJson({}));
    const tests::ProgramRun second = Buy("run-2.log", 90, "no-packs.png");
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(second.output.find("[store] delivered credits"), std::string::npos) << second.output;
    EXPECT_EQ(second.output.find("[store] platform finished transaction"), std::string::npos);
    const std::vector<Exchange> later = standIns->Server().Requests();
    EXPECT_TRUE(Posts({later.begin() + static_cast<std::ptrdiff_t>(postsBefore), later.end()}, "transaction").empty())
        << "no second validation";
    EXPECT_EQ(Credits(), saved) << "the credits stay as saved";

    const tests::PngPicture packs = tests::ReadPngPicture(sandbox.Temp() / "packs.png");
    const tests::PngPicture none = tests::ReadPngPicture(sandbox.Temp() / "no-packs.png");
    ASSERT_FALSE(packs.rgba.empty());
    ASSERT_EQ(packs.width, none.width);
    ASSERT_EQ(packs.height, none.height);
    // The rows' bands on the landscape page, a row of each pack: the title button and the price button.
    for (const double top : {0.22, 0.33}) {
        EXPECT_GT(ChangedShare(packs, none, top, top + 0.07), 0.25) << "the row band at " << top;
    }
    // After the purchase the balance at the top left reads 100, not 0; the rows stay as they were.
    const tests::PngPicture bought = tests::ReadPngPicture(sandbox.Temp() / "bought.png");
    ASSERT_EQ(bought.width, packs.width);
    EXPECT_GT(ChangedShareIn(packs, bought, 0.0, 0.35, 0.0, 0.1), 0.01) << "the balance";
    EXPECT_LT(ChangedShare(packs, bought, 0.15, 0.45), 0.01) << "the rows";
}

// The 500 pack's receipt is signed with another key: the stand-in refuses it, the glue tries three times
// more, then fails the purchase and finishes it. Only the 100 pack's credits arrive.
TEST_F(StorePurchaseRunTest, AForgedReceiptBuysNothing) {
    standIns->Serve(Packs("outcome credits.500 forged\n"), sandbox.Root());
    const tests::ProgramRun run = Buy("forged.log");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string& log = run.output;
    const std::vector<Exchange> requests = standIns->Server().Requests();
    std::vector<Exchange> forged;
    for (const Exchange& validation : Posts(requests, "transaction")) {
        if (validation.parameters.at("content") == "credits.500") {
            forged.push_back(validation);
        }
    }
    ASSERT_EQ(forged.size(), 4u) << log;
    EXPECT_EQ(Count(log, "[store] delivered credits "), 1u);
    EXPECT_NE(log.find("[store] delivered credits credits.100 100"), std::string::npos);
    EXPECT_NE(log.find("[store] finishing credits.500 (state -10001)"), std::string::npos) << "given up";
    EXPECT_EQ(Count(log, "(credits.500)"), 1u) << "finished with the platform once";
    EXPECT_EQ(Posts(requests, "end_transaction").size(), 1u) << "only the 100 pack is confirmed";
    for (const Exchange& validation : forged) {
        const std::string& rdata = validation.parameters.at("rdata");
        EXPECT_EQ(log.find(rdata), std::string::npos) << "nothing logged holds the receipt";
        iap::Receipt receipt;
        ASSERT_TRUE(iap::ParseReceipt(DecodeBase64(rdata), receipt));
        EXPECT_EQ(log.find(receipt.signature), std::string::npos);
    }
    EXPECT_FALSE(Unfinished());
}

// The program is killed while the stand-in holds the validation answer: the restart in the same sandbox gets
// the unfinished purchase from the platform again, validates it, credits it once and finishes it.
TEST_F(StorePurchaseRunTest, APurchaseCutByAKillIsCreditedOnceAfterTheRestart) {
    standIns->Serve(Packs("outcome credits.500 failed 2\n"), sandbox.Root());
    standIns->Server().HoldAnswers("transaction");
    vesk::testing::EcommerceStandIn& server = standIns->Server();
    const tests::ProgramRun killed = tests::RunProgramUntilOutput(
        VESK3_PROGRAM, Arguments(tests::FindSampleRun("pause-store").Input(), 4000), sandbox.Temp() / "killed.log",
        "[store] buying 1 x credits.100", SIGKILL, [&] { return server.HeldCount() == 1; });
    ASSERT_GE(killed.signalToExitMs, 0) << killed.output;
    EXPECT_EQ(killed.output.find("[store] delivered credits"), std::string::npos);
    EXPECT_TRUE(Unfinished()) << "the platform keeps the purchase";
    server.ReleaseHeld();

    const tests::ProgramRun restarted = Restart("restarted.log");
    ASSERT_EQ(restarted.status, 0) << restarted.output;
    const std::string& log = restarted.output;
    EXPECT_EQ(Count(log, "[store] delivered credits credits.100 100"), 1u) << log;
    EXPECT_EQ(Count(log, "[store] platform finished transaction"), 1u);
    EXPECT_NE(log.find(", saved"), std::string::npos);
    const std::vector<Exchange> requests = server.Requests();
    EXPECT_EQ(Posts(requests, "transaction").size(), 2u) << "the held one, then the restart's";
    EXPECT_EQ(Posts(requests, "end_transaction").size(), 1u);
    EXPECT_FALSE(Unfinished());
    EXPECT_FALSE(Credits().empty());
    EXPECT_TRUE(SavesWhole()) << "the credit file is written whole";
}

// Kill points, one table: the program buying the 100 pack is killed at each point, and a restart in the same
// sandbox ends the purchase. Whatever the point, the balance is raised once (100), the payment finished once,
// its delivery confirmed at most once and the credits saved with the purchase's transaction. Killed after the server
// answered the validation but before the program read it, the restart validates again (nothing was credited);
// killed after the save, it finishes the purchase without another validation.
TEST_F(StorePurchaseRunTest, AKillAtAnyPointOfAPurchaseCreditsItOnce) {
    const struct {
        const char* point;
        // The killed run's output line the kill waits for; none: the validation answer is held.
        const char* line;
        int validations;
    } cases[] = {
        {"after the validation", nullptr, 2},
        {"after the balance and journal save", "[store] 100 credits delivered for credits.100: balance 100, saved", 1},
        {"after the platform finish", "[store] platform finished transaction 1 (credits.100)", 1},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.point);
        const tests::TempSandbox row;
        standIns = std::make_unique<vesk::testing::StoreStandIns>(certificates);
        ASSERT_TRUE(WriteBundle(row));
        standIns->Serve(Packs("outcome credits.500 failed 2\n"), row.Root());
        active = &row;
        vesk::testing::EcommerceStandIn& server = standIns->Server();
        // The validation answered by the server waits, unsent, until the program is killed.
        std::atomic<bool> answered{false};
        std::atomic<bool> killed{false};
        if (entry.line == nullptr) {
            server.SetReplyFilter([&](const Exchange& exchange, vesk::testing::LocalHttpServer::Reply&) {
                const auto action = exchange.parameters.find("action");
                if (action == exchange.parameters.end() || action->second != "transaction") {
                    return;
                }
                answered = true;
                for (int wait = 0; wait < 6000 && !killed; ++wait) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            });
        }
        const tests::ProgramRun first = tests::RunProgramUntilOutput(
            VESK3_PROGRAM, Arguments(tests::FindSampleRun("pause-store").Input(), 4000), row.Temp() / "killed.log",
            entry.line != nullptr ? entry.line : "[store] buying 1 x credits.100", SIGKILL,
            [&] { return entry.line != nullptr || answered.load(); });
        killed = true;
        ASSERT_GE(first.signalToExitMs, 0) << first.output;
        server.SetReplyFilter(nullptr);

        // A purchase still open is ended by the restart: it runs until the payment is finished. One the killed
        // run finished leaves the restart nothing to do.
        const std::string finishedLine = "[store] platform finished transaction 1 ";
        const bool open = first.output.find(finishedLine) == std::string::npos;
        const tests::ProgramRun restarted =
            open ? tests::RunProgramUntilOutput(VESK3_PROGRAM, Arguments("", 20000), row.Temp() / "restarted.log",
                                                finishedLine, SIGTERM)
                 : Restart("restarted.log");
        ASSERT_TRUE(open ? restarted.signalToExitMs >= 0 : restarted.status == 0) << restarted.output;
        // The kill may land between two lines of the killed run: the files and the stand-in say what happened.
        const std::string both = first.output + restarted.output;
        EXPECT_LE(Count(both, "[store] delivered credits credits.100 100"), 1u) << both;
        EXPECT_LE(Count(both, finishedLine), 1u);
        EXPECT_EQ(server.ValidationCount("1"), entry.validations);
        // The confirmation goes out as the payment is finished: a kill right after may leave it unsent.
        EXPECT_LE(Posts(server.Requests(), "end_transaction").size(), 1u);
        std::vector<std::string> delivered;
        EXPECT_EQ(SavedCredits(row.Read("Documents/a6.dat"), &delivered), 100);
        EXPECT_EQ(delivered, (std::vector<std::string>{"1"}));
        EXPECT_EQ(row.Read(iap::KeptTransactions::kFileName).find("transaction 1 "), std::string::npos)
            << "nothing is left unfinished with the platform";
    }
}

// A receipt sent again after its purchase was confirmed (here: the platform of another sandbox reports the
// same signed purchase) is refused by the server: it buys nothing there.
TEST_F(StorePurchaseRunTest, AReplayedReceiptIsRefusedAndBuysNothing) {
    standIns->Serve(Packs("outcome credits.500 failed 2\n"), sandbox.Root());
    const tests::ProgramRun bought = Buy("bought.log");
    ASSERT_EQ(bought.status, 0) << bought.output;
    ASSERT_EQ(Count(bought.output, "[store] delivered credits credits.100 100"), 1u) << bought.output;
    const std::vector<Exchange> validations = Posts(standIns->Server().Requests(), "transaction");
    ASSERT_EQ(validations.size(), 1u);
    iap::Receipt receipt;
    const std::string receiptText = DecodeBase64(validations[0].parameters.at("rdata"));
    ASSERT_TRUE(iap::ParseReceipt(receiptText, receipt));

    const tests::TempSandbox other;
    ASSERT_TRUE(WriteBundle(other));
    standIns->Serve(Packs(""), other.Root());
    auto replayed = std::make_shared<iap::PaymentTransaction>();
    replayed->identifier = receipt.transaction;
    replayed->productId = "credits.100";
    replayed->state = iap::PaymentTransaction::kPurchased;
    replayed->receipt = receiptText;
    iap::KeptTransactions kept;
    kept.next = 2;
    kept.transactions.push_back(replayed);
    other.Write(iap::KeptTransactions::kFileName, iap::FormatKeptTransactions(kept));
    active = &other;
    const tests::ProgramRun replay = Restart("replay.log");
    ASSERT_EQ(replay.status, 0) << replay.output;
    EXPECT_EQ(replay.output.find("[store] delivered credits"), std::string::npos) << replay.output;
    EXPECT_NE(replay.output.find("[store] finishing credits.100 (state -10001)"), std::string::npos)
        << "refused, then given up";
    EXPECT_EQ(Posts(standIns->Server().Requests(), "end_transaction").size(), 1u) << "only the first purchase";
    EXPECT_GE(standIns->Server().ValidationCount(receipt.transaction), 2);
    EXPECT_LE(SavedCredits(other.Read("Documents/a6.dat")), 0) << "no credits there";
}

// The same purchases in two new sandboxes: the store's log lines come in the same order (the other threads'
// lines may fall between them differently) and the runs leave the same files.
TEST_F(StorePurchaseRunTest, TwoRunsLogTheSameStoreLinesAndLeaveTheSameFiles) {
    const std::string packs = Packs("outcome credits.500 failed 2\n");
    standIns->Serve(packs, sandbox.Root());
    const tests::ProgramRun first = Buy("first.log");
    ASSERT_EQ(first.status, 0) << first.output;
    const tests::TempSandbox other;
    ASSERT_TRUE(WriteBundle(other));
    standIns->Serve(packs, other.Root());
    active = &other;
    const tests::ProgramRun second = Buy("second.log");
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(StoreLines(first.output), StoreLines(second.output));
    EXPECT_FALSE(StoreLines(first.output).empty());
    for (const char* file : {"store-transactions.txt", "Documents/a6.dat", "Documents/a4.dat"}) {
        EXPECT_EQ(sandbox.Read(file), other.Read(file)) << file;
    }
    EXPECT_FALSE(sandbox.Read("Documents/a6.dat").empty());
    // The statistics hold the play time (the frames the game ran in play) and the time of writing; the store's
    // screens and answers fall on frames that depend on how fast the stand-ins answer (a frame never waits for
    // the network), so on a loaded machine the two runs' values may differ. Both are written, the same length.
    EXPECT_FALSE(sandbox.Read("Documents/a5.dat").empty());
    EXPECT_EQ(sandbox.Read("Documents/a5.dat").size(), other.Read("Documents/a5.dat").size());
}

} // namespace
} // namespace purchaserun
} // namespace storetest
