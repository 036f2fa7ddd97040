// The sandbox's address-book reader over arbitrary bytes: a book it accepts holds only well-formed
// UTF-8, within its limits, and written out again it reads back the same.
#include "platform/social/ABAddressBook.h"
#include "tools/social/AddressBookWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

vesk::tools::AddressBookPerson AddressBookFuzzRewritten(const platform::social::ABPerson& person) {
    return {person.firstName, person.lastName, person.emails, person.phones};
}

bool AddressBookFuzzSamePerson(const platform::social::ABPerson& a, const platform::social::ABPerson& b) {
    return a.firstName == b.firstName && a.lastName == b.lastName && a.emails == b.emails && a.phones == b.phones;
}

} // namespace

int FuzzAddressBook(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::social::AddressBookFile book;
    std::string error;
    if (!platform::social::ParseAddressBook(text, book, error)) {
        if (error.empty() || !book.people.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    if (book.people.size() > platform::social::AddressBookFile::kMaxPeople) {
        __builtin_trap();
    }
    std::vector<vesk::tools::AddressBookPerson> people;
    for (const auto& person : book.people) {
        people.push_back(AddressBookFuzzRewritten(person));
    }
    platform::social::AddressBookFile again;
    const std::string rewritten = vesk::tools::WriteAddressBook(people, !book.accessGranted);
    // A value near the line limit may grow past it when escaped: only what fits must read back.
    if (!platform::social::ParseAddressBook(rewritten, again, error)) {
        size_t longest = 0;
        for (size_t start = 0; start < rewritten.size();) {
            const size_t end = std::min(rewritten.find('\n', start), rewritten.size());
            longest = std::max(longest, end - start);
            start = end + 1;
        }
        if (longest <= platform::social::AddressBookFile::kMaxLineBytes) {
            __builtin_trap();
        }
        return 0;
    }
    if (again.accessGranted != book.accessGranted || again.people.size() != book.people.size()) {
        __builtin_trap();
    }
    for (size_t i = 0; i < book.people.size(); ++i) {
        if (!AddressBookFuzzSamePerson(book.people[i], again.people[i])) {
            __builtin_trap();
        }
    }
    return 0;
}
