// Answers of the e-commerce server nested deeper than the JSON reader goes: each reader refuses them with
// its failure value and a log line instead of letting the reader's exception end the program.
#include "bkwebtools/source/Log.h"
#include "in_app_purchase/source/ios/CatalogueAnswer.h"
#include "in_app_purchase/source/ios/PromotionAnswer.h"
#include "in_app_purchase/source/ios/StoreTransactionInfoInternal.h"
#include "in_app_purchase/source/ios/TransactionRequests.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Shared by the log observer and the test. The list is made on first use.
std::vector<std::string>& RefusalLines() {
    static std::vector<std::string> lines;
    return lines;
}

// Keeps only lines that contain "refused", so other log output cannot disturb the count of one per
// reader.
void KeepRefusalLines(unsigned, const char* line) {
    if (std::string(line).find("refused") != std::string::npos) {
        RefusalLines().push_back(line);
    }
}

// Feeds two texts to each reader: 1001 arrays inside one another, and the same arrays as the
// "items" of an object with a valid code. The brackets are balanced, so depth is the reason to
// refuse and not broken syntax.
TEST(AnswerNestingTest, EveryReaderRefusesAnAnswerNestedPastTheJsonReadersDepth) {
    const std::string arrays = std::string(1001, '[') + std::string(1001, ']');
    // Each entry turns its reader's own failure value, false or 0, into true. Where there is a
    // destination, it must be untouched as well: the lists start with one element and must keep
    // it, the address must stay "kept" and the record's maps must stay empty.
    const struct {
        const char* reader;
        std::function<bool(const std::string&)> refuses;
    } readers[] = {
        {"promotions",
         [](const std::string& text) {
             std::vector<StorePromotion> promotions(1);
             return !iap::ParsePromotions(text, promotions, 4) && promotions.size() == 1;
         }},
        {"item list",
         [](const std::string& text) {
             std::vector<std::shared_ptr<iap::StoreItem>> items(1);
             return iap::ParseItemList(text, items) == 0 && items.size() == 1;
         }},
        {"configuration",
         [](const std::string& text) {
             std::string address = "kept";
             return !iap::ParseConfigResponse(text, false, address) && address == "kept";
         }},
        {"validation",
         [](const std::string& text) {
             StoreTransactionInfoInternal record;
             return !iap::ReadValidationAnswer(text, record) && record.GetIntMap().empty() &&
                    record.GetStringMap().empty();
         }},
        {"delivery confirmation", [](const std::string& text) { return iap::HandleDeliveryConfirmation(text) == 0; }},
    };
    bkwt::SetLogObserver(&KeepRefusalLines);
    for (const std::string& text : {arrays, R"({"code":1,"items":)" + arrays + "}"}) {
        for (const auto& entry : readers) {
            // Cleared before each reader, so the count of 1 belongs to this reader and this text
            // alone.
            RefusalLines().clear();
            EXPECT_TRUE(entry.refuses(text)) << entry.reader;
            EXPECT_EQ(RefusalLines().size(), 1u) << entry.reader;
        }
    }
    bkwt::SetLogObserver(nullptr);
}

} // namespace
