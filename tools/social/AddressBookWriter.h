#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vesk::tools {

// One person of a test address book: names may be absent; the values are any bytes.
struct AddressBookPerson {
    std::optional<std::string> first;
    std::optional<std::string> last;
    std::vector<std::string> emails;
    std::vector<std::string> phones;
};

// The text of the sandbox's address book ("address-book.txt"): an "access refused" line when asked,
// then one "person" line each, every value percent-encoded outside printable ASCII and for '%', '|'
// and '='.
std::string WriteAddressBook(const std::vector<AddressBookPerson>& people, bool accessRefused = false);

} // namespace vesk::tools
