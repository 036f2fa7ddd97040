#pragma once

#include "platform/social/ABAddressBook.h"

#include <string>
#include <string_view>
#include <vector>

// How the social views name and order address-book people.

// The name a person shows under everywhere (lists, sections, search, tokens, requests): the first
// name and one space when there is a first name, then the last name; "No Name" when that is empty.
std::string KelvoDisplayName(const platform::social::ABPerson& person);

// The first of a person's addresses (the only one ever used), and the first phone number; empty
// when there is none.
std::string KelvoFirstEmail(const platform::social::ABPerson& person);
std::string KelvoFirstPhone(const platform::social::ABPerson& person);

// A person for an address typed by hand: the text as last name and as its only (work) address.
platform::social::ABRecordRef KelvoTypedAddressPerson(const std::string& typed);

enum NSComparisonResult { NSOrderedAscending = -1, NSOrderedSame = 0, NSOrderedDescending = 1 };

// The order of two people by display name: case-insensitive (full case folding), without locale
// rules or accent folding, so names that begin with an accented capital or another script's letter
// come after Z and digits, spaces and signs before A. The context is not read.
NSComparisonResult comparePeopleByDisplayName(const platform::social::ABRecordRef& a,
                                              const platform::social::ABRecordRef& b, void* context);

// Two texts compared without regard to case (full case folding, no locale rules).
NSComparisonResult KelvoCaseBlindCompare(const std::string& a, const std::string& b);

// The people of the book that have an address, sorted by display name (people of the same name keep
// the book's order).
std::vector<platform::social::ABRecordRef> KelvoPeopleWithMail(const platform::social::ABAddressBook& book);

// Text as it is compared when case and diacritics do not count: decomposed, combining marks dropped,
// case folded; UTF-16.
std::u16string KelvoSearchKey(std::string_view text);
// Whether the key holds the searched key anywhere, or begins with it.
bool KelvoKeyContains(const std::u16string& key, const std::u16string& searched);
bool KelvoKeyBeginsWith(const std::u16string& key, const std::u16string& prefix);
