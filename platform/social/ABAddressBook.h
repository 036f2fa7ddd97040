#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::social {

// One person of the address book. Records are shared and compared by identity: two records are the
// same person only when they are the same object.
struct ABPerson {
    std::optional<std::string> firstName;
    std::optional<std::string> lastName;
    // Multi-values, in the book's order.
    std::vector<std::string> emails;
    std::vector<std::string> phones;
};
using ABRecordRef = std::shared_ptr<ABPerson>;

// A person made in memory only (never added to the book).
inline ABRecordRef ABPersonCreate() {
    return std::make_shared<ABPerson>();
}

// The sandbox's address book, a text file ("address-book.txt"), one entry a line, '#' a comment:
//   access refused                      the user has not let the application read the book
//   person KEY=VALUE|KEY=VALUE|...      a person; keys "first", "last" (at most once each), "email"
//                                       and "phone" (repeated, in order)
// Values are percent-encoded (%XX for any byte, so a value may hold '|', '=' or a line break) and
// must decode to valid UTF-8. A line longer than kMaxLineBytes, more than kMaxPeople people or
// kMaxFields fields, an unknown key or a bad value make the whole book unreadable.
struct AddressBookFile {
    static constexpr const char* kFileName = "address-book.txt";
    static constexpr size_t kMaxLineBytes = 16 * 1024;
    static constexpr size_t kMaxFields = 64;
    static constexpr size_t kMaxPeople = 100000;

    bool accessGranted = true;
    std::vector<ABPerson> people;
};

// False, with a message naming the line, when the text is not an address book.
bool ParseAddressBook(std::string_view text, AddressBookFile& book, std::string& error);

// What the application reads of the book. ABAddressBookCreate reads the sandbox's file (a test may
// point it at another folder); no file, refused access or an unreadable file (logged) give an empty
// book.
class ABAddressBook {
public:
    static std::shared_ptr<ABAddressBook> ABAddressBookCreate();
    // The folder the book is read from (empty: the sandbox's home folder).
    static void SetFolder(const std::string& folder);

    // The same records at every call of one handle.
    const std::vector<ABRecordRef>& ABAddressBookCopyArrayOfAllPeople() const { return m_people; }

private:
    std::vector<ABRecordRef> m_people;
};

} // namespace platform::social
