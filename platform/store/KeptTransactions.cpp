/*
 * Reads and writes the text form of the kept transactions: a "next N" line, then one line of seven
 * words for each transaction. Product ids and receipts travel as hex, so spaces or line breaks in
 * them cannot split a line. The reader takes the whole text or nothing, so the two directions must
 * change together.
 */
#include "platform/store/PaymentTransaction.h"
#include "platform/store/Receipt.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

namespace iap {

namespace {

bool ParseNumber(const std::string& text, long long low, long long high, long long& value) {
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so an old error would refuse a good
    // number. The test for empty text is needed too, as *end is then already '\0'. "12x" fails
    // because end stops at the 'x'.
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return !text.empty() && errno == 0 && *end == '\0' && value >= low && value <= high;
}

// An eighth word refuses the line. On failure the transaction may be partly filled, so the caller
// has to discard it.
bool ParseTransaction(const std::string& line, PaymentTransaction& transaction) {
    std::istringstream words(line);
    std::string word, identifier, state, errorCode, quantity, product, receipt, extra;
    words >> word >> identifier >> state >> errorCode >> quantity >> product >> receipt;
    long long stateValue = 0;
    long long errorValue = 0;
    long long quantityValue = 0;
    if (word != "transaction" || identifier.empty() || (words >> extra) ||
        !ParseNumber(state, PaymentTransaction::kPurchased, PaymentTransaction::kRestored, stateValue) ||
        !ParseNumber(errorCode, 0, INT32_MAX, errorValue) || !ParseNumber(quantity, 1, INT32_MAX, quantityValue) ||
        !FromHex(product, transaction.productId) || transaction.productId.empty() ||
        !FromHex(receipt == "-" ? "" : receipt, transaction.receipt)) {
        return false;
    }
    transaction.identifier = identifier;
    transaction.state = static_cast<PaymentTransaction::State>(stateValue);
    transaction.errorCode = static_cast<int32_t>(errorValue);
    transaction.quantity = static_cast<int32_t>(quantityValue);
    return true;
}

} // namespace

bool ParseKeptTransactions(const std::string& text, KeptTransactions& kept, std::string& error) {
    // Filled apart from the caller's object, which stays untouched unless every line is good.
    KeptTransactions parsed;
    std::istringstream lines(text);
    std::string line;
    size_t number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (line.size() > KeptTransactions::kMaxLineBytes) {
            error = "line " + std::to_string(number) + " is too long";
            return false;
        }
        if (number == 1) {
            long long next = 0;
            // rfind at position 0 tests the prefix: "next 12" leaves "12", while "next 0" is
            // refused because numbering starts at 1.
            if (line.rfind("next ", 0) != 0 || !ParseNumber(line.substr(5), 1, LLONG_MAX, next)) {
                error = "line 1 is not \"next N\"";
                return false;
            }
            parsed.next = static_cast<uint64_t>(next);
            continue;
        }
        auto transaction = std::make_shared<PaymentTransaction>();
        // A blank line fails here as well, since its first word is empty. The line break that ends
        // the last line adds no further line.
        if (parsed.transactions.size() >= KeptTransactions::kMaxTransactions || !ParseTransaction(line, *transaction)) {
            error = "line " + std::to_string(number) + " is not a transaction";
            return false;
        }
        parsed.transactions.push_back(std::move(transaction));
    }
    if (number == 0) {
        error = "empty";
        return false;
    }
    kept = std::move(parsed);
    return true;
}

// Checks nothing: an identifier with a space, or a state outside kPurchased to kRestored, would
// make the whole text unreadable at the next load.
std::string FormatKeptTransactions(const KeptTransactions& kept) {
    std::string text = "next " + std::to_string(kept.next) + "\n";
    for (const PaymentTransactionPtr& transaction : kept.transactions) {
        // An empty receipt needs a visible mark, because an empty word would vanish when the line
        // is split at spaces.
        const std::string receipt = transaction->receipt.empty() ? "-" : ToHex(transaction->receipt);
        text += "transaction " + transaction->identifier + " " + std::to_string(transaction->state) + " " +
                std::to_string(transaction->errorCode) + " " + std::to_string(transaction->quantity) + " " +
                ToHex(transaction->productId) + " " + receipt + "\n";
    }
    return text;
}

} // namespace iap
