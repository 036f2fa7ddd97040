/*
 * Turns address-book people into names, an order and search keys for the social views. The sorting
 * path builds both display names anew for each comparison and compares them by case folding alone,
 * while the search path also strips diacritics. Accents therefore count in the order of a list but
 * not in a search.
 */
#include "social/KelvoPeople.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

using platform::social::ABAddressBook;
using platform::social::ABPerson;
using platform::social::ABRecordRef;

namespace {

icu::UnicodeString FromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

} // namespace

// A first name without a last name keeps its space, so "Anna" gives "Anna ", and that space takes
// part in comparisons.
std::string KelvoDisplayName(const ABPerson& person) {
    std::string name;
    if (person.firstName) {
        name += *person.firstName;
        name += ' ';
    }
    if (person.lastName) {
        name += *person.lastName;
    }
    return name.empty() ? std::string("No Name") : name;
}

std::string KelvoFirstEmail(const ABPerson& person) {
    return person.emails.empty() ? std::string() : person.emails.front();
}

std::string KelvoFirstPhone(const ABPerson& person) {
    return person.phones.empty() ? std::string() : person.phones.front();
}

ABRecordRef KelvoTypedAddressPerson(const std::string& typed) {
    ABRecordRef person = platform::social::ABPersonCreate();
    person->lastName = typed;
    person->emails.push_back(typed);
    return person;
}

NSComparisonResult KelvoCaseBlindCompare(const std::string& a, const std::string& b) {
    const int8_t order = FromUtf8(a).caseCompare(FromUtf8(b), U_FOLD_CASE_DEFAULT);
    return order < 0 ? NSOrderedAscending : order > 0 ? NSOrderedDescending : NSOrderedSame;
}

NSComparisonResult comparePeopleByDisplayName(const ABRecordRef& a, const ABRecordRef& b, void*) {
    return KelvoCaseBlindCompare(KelvoDisplayName(*a), KelvoDisplayName(*b));
}

std::vector<ABRecordRef> KelvoPeopleWithMail(const ABAddressBook& book) {
    std::vector<ABRecordRef> people = book.ABAddressBookCopyArrayOfAllPeople();
    // Equal names must give false both ways, as std::stable_sort needs a strict order.
    std::stable_sort(people.begin(), people.end(), [](const ABRecordRef& a, const ABRecordRef& b) {
        return comparePeopleByDisplayName(a, b, nullptr) == NSOrderedAscending;
    });
    std::erase_if(people, [](const ABRecordRef& person) { return person->emails.empty(); });
    return people;
}

// Marks can be dropped only once they are separate code points: "É" becomes "E" and U+0301, loses
// the mark and folds to "e". Folding can lengthen the text, as "ß" becomes "ss".
std::u16string KelvoSearchKey(std::string_view text) {
    const icu::UnicodeString original = FromUtf8(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* decompose = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString decomposed;
    if (U_SUCCESS(status)) {
        decomposed = decompose->normalize(original, status);
    }
    if (U_FAILURE(status)) {
        // Without decomposition the key is still case-blind, but composed letters keep their
        // accents.
        decomposed = original;
    }
    icu::UnicodeString bare;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 point = decomposed.char32At(i);
        if (u_charType(point) != U_NON_SPACING_MARK) {
            bare.append(point);
        }
        // A code point outside the BMP takes two UTF-16 units, so the step is 1 or 2.
        i += U16_LENGTH(point);
    }
    bare.foldCase(U_FOLD_CASE_DEFAULT);
    return std::u16string(bare.getBuffer(), static_cast<size_t>(bare.length()));
}

// An empty searched key is found in every key, whereas KelvoKeyBeginsWith turns an empty prefix
// down.
bool KelvoKeyContains(const std::u16string& key, const std::u16string& searched) {
    return key.find(searched) != std::u16string::npos;
}

bool KelvoKeyBeginsWith(const std::u16string& key, const std::u16string& prefix) {
    return !prefix.empty() && key.starts_with(prefix);
}
