/*
 * Turns the text of the sandbox's product list into a ProductList and answers questions about it.
 * ParseProductList cuts the text into lines and hands them to ParseLine, which picks the entry by
 * its first word and leaves items and outcomes to helpers of their own. The first bad line ends
 * the parse, its reason passed up through the error string and prefixed with the line number.
 * OutcomeFor and IsCompleteProduct then work on the parsed data alone and change nothing.
 */
#include "platform/store/ProductList.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace iap {

namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Splits at the bars and then at a field's first equals sign, so a value may hold '=' but not '|'.
// "id=a|price=1|" passes, since nothing is left after the last bar, while "id=a||price=1" fails on
// the empty field. A repeated key keeps its last value.
bool ParseItem(std::string_view fields, Product& item, std::string& error) {
    size_t count = 0;
    while (!fields.empty()) {
        const size_t bar = fields.find('|');
        const std::string_view field = fields.substr(0, bar);
        fields = bar == std::string_view::npos ? std::string_view() : fields.substr(bar + 1);
        if (++count > ProductList::kMaxFields) {
            error = "more than " + std::to_string(ProductList::kMaxFields) + " fields";
            return false;
        }
        const size_t equals = field.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            error = "a field is not KEY=VALUE";
            return false;
        }
        item.Set(std::string(field.substr(0, equals)), std::string(field.substr(equals + 1)));
    }
    if (item.GetId() == nullptr || *item.GetId() == '\0') {
        error = "an item without an id";
        return false;
    }
    return true;
}

bool ParseStatus(std::string_view text, int32_t& status) {
    // strtol needs a terminator, which a view into the middle of the text lacks.
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(copy.c_str(), &end, 10);
    if (copy.empty() || errno != 0 || *end != '\0' || value < INT32_MIN || value > INT32_MAX) {
        return false;
    }
    status = static_cast<int32_t>(value);
    return true;
}

bool ParseOutcome(std::string_view rest, ProductList& list, std::string& error) {
    const size_t gap = rest.find(' ');
    if (gap == std::string_view::npos) {
        error = "an outcome is not ID KIND";
        return false;
    }
    // The spaces of the gap are trimmed off, so "ID  failed 2" gives the kind "failed 2"; the
    // seven characters of "failed " are then skipped, which leaves code 2. A negative code falls
    // through to the error.
    const std::string_view kind = Trim(rest.substr(gap));
    ProductList::Outcome outcome;
    if (kind == "purchased") {
        outcome.kind = ProductList::Outcome::kPurchased;
    } else if (kind == "restored") {
        outcome.kind = ProductList::Outcome::kRestored;
    } else if (kind == "purchasing") {
        outcome.kind = ProductList::Outcome::kPurchasing;
    } else if (kind == "nopayment") {
        outcome.kind = ProductList::Outcome::kNoPayment;
    } else if (kind == "forged") {
        outcome.kind = ProductList::Outcome::kForged;
    } else if (kind.substr(0, 7) == "failed " && ParseStatus(Trim(kind.substr(7)), outcome.errorCode) &&
               outcome.errorCode >= 0) {
        outcome.kind = ProductList::Outcome::kFailed;
    } else {
        error = "an outcome is purchased, restored, purchasing, nopayment, forged or failed CODE";
        return false;
    }
    list.outcomes[std::string(rest.substr(0, gap))] = outcome;
    return true;
}

bool ParseLine(std::string_view line, ProductList& list, std::string& error) {
    // Measured before the comment is cut off, so a long comment counts too.
    if (line.size() > ProductList::kMaxLineBytes) {
        error = "longer than " + std::to_string(ProductList::kMaxLineBytes) + " bytes";
        return false;
    }
    // Cuts at the first '#' wherever it stands, so no field value can hold one.
    const size_t hash = line.find('#');
    line = Trim(line.substr(0, hash));
    if (line.empty()) {
        return true;
    }
    const size_t space = line.find(' ');
    const std::string_view word = line.substr(0, space);
    const std::string_view rest = space == std::string_view::npos ? std::string_view() : Trim(line.substr(space));
    // "busy" with anything after it falls through to the unknown entry error.
    if (word == "busy" && rest.empty()) {
        list.busy = true;
        return true;
    }
    if (word == "requests") {
        if (rest == "answer") {
            list.requestMode = ProductList::RequestMode::kAnswer;
        } else if (rest == "never") {
            list.requestMode = ProductList::RequestMode::kNever;
        } else if (rest == "fail") {
            list.requestMode = ProductList::RequestMode::kFail;
        } else {
            error = "requests is answer, never or fail";
            return false;
        }
        return true;
    }
    if (word == "item") {
        if (list.items.size() >= ProductList::kMaxItems) {
            error = "more than " + std::to_string(ProductList::kMaxItems) + " items";
            return false;
        }
        Product item;
        if (!ParseItem(rest, item, error)) {
            return false;
        }
        list.items.push_back(std::move(item));
        return true;
    }
    if (word == "payments") {
        if (rest != "off" && rest != "on") {
            error = "payments is on or off";
            return false;
        }
        list.paymentsAllowed = rest == "on";
        return true;
    }
    if (word == "outcome") {
        return ParseOutcome(rest, list, error);
    }
    if (word == "result") {
        const size_t gap = rest.find(' ');
        int32_t status = 0;
        if (gap == std::string_view::npos || !ParseStatus(Trim(rest.substr(gap)), status)) {
            error = "a result is not ID STATUS";
            return false;
        }
        // A later line for the same id replaces the earlier one.
        list.results[std::string(rest.substr(0, gap))] = status;
        return true;
    }
    error = "unknown entry \"" + std::string(word) + "\"";
    return false;
}

} // namespace

ProductList::Outcome OutcomeFor(const ProductList& list, const std::string& productId) {
    using Outcome = ProductList::Outcome;
    const auto scripted = list.outcomes.find(productId);
    if (scripted != list.outcomes.end()) {
        return scripted->second;
    }
    const auto result = list.results.find(productId);
    // No result line, a positive status and one below -10000 all count as purchased, the default
    // Outcome.
    if (result == list.results.end() || result->second > 0 || result->second < -10000) {
        return Outcome{};
    }
    const int32_t status = result->second;
    if (status == 0) {
        return Outcome{Outcome::kPurchasing, 0};
    }
    // -3 to -6 become 1 to 4: status -4 gives 4 - 2 = 2, cancelled. Other negatives that get here,
    // such as -1 or -7, give the unknown code 0.
    return Outcome{Outcome::kFailed, status <= -3 && status >= -6 ? -status - 2 : 0};
}

bool IsCompleteProduct(const Product& product) {
    for (const char* key : {"title", "description", "localized_price", "locale", "price"}) {
        if (product.GetString(key) == nullptr) {
            return false;
        }
    }
    return true;
}

bool ParseProductList(std::string_view text, ProductList& list, std::string& error) {
    // Filled aside and moved over at the end, so a failed parse leaves the caller's list as it
    // was.
    ProductList parsed;
    size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const size_t newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        // A final newline leaves an empty view and so adds no line; an empty text parses to a list
        // of defaults.
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        std::string reason;
        if (!ParseLine(line, parsed, reason)) {
            error = "line " + std::to_string(lineNumber) + ": " + reason;
            return false;
        }
    }
    list = std::move(parsed);
    return true;
}

} // namespace iap
