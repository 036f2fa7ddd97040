// The program buys a credit pack: pointed by its bundle's settings at the e-commerce stand-in (HTTPS, the
// test CA) and given the platform store's product list and receipt key in its sandbox, the pause screen's
// store page buys the pack; the stand-in validates the signed receipt, the credits are delivered and saved,
// the consumable's delivery is confirmed and the payment finished, in that order.
#include "platform/store/Receipt.h"

#include "tests/support/ProgramRun.h"
#include "tests/support/StoreStandIns.h"
#include "tests/support/TempSandbox.h"
#include "tools/bundle/SampleBundle.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace storetest {
namespace purchaserun {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The pause screen's store page, with time for the purchase to be validated over the network before its
// alert is answered: the first row buys 500 credits; the second row's purchase, cancelled, is tapped only
// when that alert has been answered in time (its outcome is not looked at).
constexpr const char* kInput = "60 resign\n"
                               "62 active\n"
                               "70 touch-began 1 298 60\n"
                               "72 touch-ended 1 298 60\n"
                               "90 touch-began 1 240 407\n"
                               "92 touch-ended 1 240 407\n"
                               "250 alert OK\n"
                               "260 touch-began 1 204 407\n"
                               "262 touch-ended 1 204 407\n"
                               "420 alert OK\n";

TEST(StorePurchaseRunTest, ACreditPackIsValidatedDeliveredSavedConfirmedAndFinished) {
    const tests::TempSandbox sandbox;
    vesk::testing::TestCertificates certificates;
    ASSERT_TRUE(vesk::testing::TestCertificates::Make(sandbox.Temp() / "certificates", certificates));
    vesk::testing::StoreStandIns standIns(certificates);
    ASSERT_TRUE(standIns.IsRunning());
    tools::SampleBundle bundle(sandbox.Root());
    ASSERT_TRUE(bundle.WriteAll());
    ASSERT_TRUE(bundle.Write("certificates/ca.pem", ReadFile(certificates.caPath)));
    ASSERT_TRUE(bundle.Write("oconf.bar", "PRX: 18154\nCAFilePath: certificates/ca.pem\nEcommerceHost: " +
                                              standIns.Server().Host() + "\nStoreConfigHost: localhost\n" +
                                              "StoreConfigPort: " + std::to_string(standIns.Server().Port()) + "\n"));
    standIns.Serve("item id=pack.small|title=Handful of credits|amount=500|virtual_cash_type=credit\n"
                   "item id=pack.big|title=Sack of credits|amount=2000|virtual_cash_type=credit\n"
                   "outcome pack.big failed 2\n",
                   sandbox.Root());
    sandbox.Write("store.input", kInput);

    const std::vector<std::string> arguments = {"--sandbox",     sandbox.Root().string(),
                                                "--level",       "sample",
                                                "--input",       (sandbox.Root() / "store.input").string(),
                                                "--frames",      "440",
                                                "--virtual-time"};
    const tests::ProgramRun program = tests::RunProgram(VESK3_PROGRAM, arguments, sandbox.Temp() / "run.log");
    ASSERT_EQ(program.status, 0) << program.output;
    const std::string& log = program.output;
    const size_t bought = log.find("[store] buying 1 x pack.small");
    const size_t credited = log.find("[store] 500 credits delivered for pack.small: balance");
    const size_t finished = log.find("[store] finishing pack.small (state 4)");
    ASSERT_NE(bought, std::string::npos) << log;
    ASSERT_NE(credited, std::string::npos) << log;
    ASSERT_NE(finished, std::string::npos) << log;
    EXPECT_LT(bought, credited);
    EXPECT_LT(credited, finished);
    EXPECT_NE(log.find(", saved"), std::string::npos) << "the balance is saved";
    EXPECT_EQ(log.find(ReadFile((sandbox.Root() / iap::Receipt::kKeyFileName).string()).substr(0, 16)),
              std::string::npos)
        << "the receipt key is never logged";

    std::vector<std::string> purchaseActions;
    for (const std::string& action : standIns.Server().Actions()) {
        if (action != "contentlist") {
            purchaseActions.push_back(action);
        }
    }
    EXPECT_EQ(purchaseActions, (std::vector<std::string>{"transaction", "end_transaction"}))
        << "validated, then confirmed once; the cancelled payment is never sent";
    EXPECT_EQ(sandbox.Read("store-transactions.txt").find("transaction "), std::string::npos)
        << "nothing is left unfinished with the platform";
    EXPECT_FALSE(sandbox.Read("Documents/a6.dat").empty()) << "the saved balance";
}

} // namespace
} // namespace purchaserun
} // namespace storetest
