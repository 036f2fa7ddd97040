/*
 * Loads an address book from a text file in the set folder, or in the home directory when none is
 * set. ABAddressBookCreate reads the whole file and passes it to ParseAddressBook, which splits it
 * into lines and hands each person line to ParsePerson, where the values are percent-decoded and
 * checked as UTF-8. Parsing is all or nothing: one bad line discards the whole book. The caller
 * gets a handle in every case, and it has no people when the file is missing, malformed or says
 * that access is refused.
 */
#include "platform/social/ABAddressBook.h"

#include "platform/app/NSBundle.h"

#include <cstdint>
#include <cstdio>

#include <fstream>
#include <mutex>
#include <sstream>

namespace platform::social {

namespace {

std::mutex g_folderLock;
std::string g_folder;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t point = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            point = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            point = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            point = lead & 0x07u;
        } else {
            // Bytes 80 to BF only continue a character, C0 and C1 could only begin overlong forms,
            // and F5 to FF would lie above U+10FFFF.
            return false;
        }
        if (text.size() - i < length) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u) {
                return false;
            }
            // Each continuation byte adds six bits: E2 82 AC starts at 0x2, becomes 0x82 and ends
            // as 0x20AC.
            point = (point << 6) | (next & 0x3Fu);
        }
        // The lead byte alone does not rule these out: E0 80 80 decodes to 0, which is overlong,
        // ED A0 80 to the surrogate 0xD800, and F4 90 80 80 to 0x110000.
        if ((length == 3 && point < 0x800) || (length == 4 && (point < 0x10000 || point > 0x10FFFF)) ||
            (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

// Turns %XX into bytes, so "%7C" gives 7 * 16 + 12 = 124, a bar that does not split the field. A
// plus sign stays a plus sign. On failure value may hold a partial result.
bool DecodeValue(std::string_view encoded, std::string& value) {
    value.clear();
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            value.push_back(encoded[i]);
            continue;
        }
        // An escape needs the percent sign and two digits, so a value ending in "%4" is refused.
        if (encoded.size() - i < 3) {
            return false;
        }
        const int high = HexDigit(encoded[i + 1]);
        const int low = HexDigit(encoded[i + 2]);
        if (high < 0 || low < 0) {
            return false;
        }
        value.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    // Checked after decoding, because one character may be spread over several escapes, as in
    // "%C3%A9".
    return IsValidUtf8(value);
}

// Splits on bars before decoding. A single trailing bar is accepted, since nothing remains after
// it, but an empty field between two bars fails for lack of an equals sign. No fields at all gives
// a person without details. On failure person may be partly filled, and the caller drops it.
bool ParsePerson(std::string_view fields, ABPerson& person, std::string& error) {
    size_t count = 0;
    while (!fields.empty()) {
        const size_t bar = fields.find('|');
        const std::string_view field = fields.substr(0, bar);
        // The last field has no bar, and npos + 1 would wrap to 0 and start over with the same
        // text.
        fields = bar == std::string_view::npos ? std::string_view() : fields.substr(bar + 1);
        if (++count > AddressBookFile::kMaxFields) {
            error = "more than " + std::to_string(AddressBookFile::kMaxFields) + " fields";
            return false;
        }
        // Only the first equals sign separates, so a value may contain more of them.
        const size_t equals = field.find('=');
        if (equals == std::string_view::npos) {
            error = "a field is not KEY=VALUE";
            return false;
        }
        const std::string_view key = field.substr(0, equals);
        std::string value;
        if (!DecodeValue(field.substr(equals + 1), value)) {
            error = "a value is not percent-encoded UTF-8";
            return false;
        }
        if (key == "first" || key == "last") {
            std::optional<std::string>& name = key == "first" ? person.firstName : person.lastName;
            // The optional tells a missing name from an empty one, so "first=|first=Ann" already
            // counts as given twice.
            if (name) {
                error = "a name given twice";
                return false;
            }
            name = std::move(value);
        } else if (key == "email") {
            person.emails.push_back(std::move(value));
        } else if (key == "phone") {
            person.phones.push_back(std::move(value));
        } else {
            error = "an unknown key";
            return false;
        }
    }
    return true;
}

} // namespace

bool ParseAddressBook(std::string_view text, AddressBookFile& book, std::string& error) {
    book = AddressBookFile{};
    size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Empties the book again, so a caller never sees the people read before the bad line. It
        // returns false so that each check can report and leave in one statement.
        const auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            book = AddressBookFile{};
            return false;
        };
        // Measured before the carriage return is removed, so that byte counts towards the limit.
        if (line.size() > AddressBookFile::kMaxLineBytes) {
            return fail("longer than " + std::to_string(AddressBookFile::kMaxLineBytes) + " bytes");
        }
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line == "access refused") {
            // Reading goes on after this line, so later lines must still be well formed.
            book.accessGranted = false;
            continue;
        }
        constexpr std::string_view kPerson = "person ";
        if (line.substr(0, kPerson.size()) != kPerson) {
            return fail("not an entry");
        }
        if (book.people.size() >= AddressBookFile::kMaxPeople) {
            return fail("more than " + std::to_string(AddressBookFile::kMaxPeople) + " people");
        }
        ABPerson person;
        std::string why;
        if (!ParsePerson(line.substr(kPerson.size()), person, why)) {
            return fail(why);
        }
        book.people.push_back(std::move(person));
    }
    return true;
}

// Affects only address books created afterwards; an empty folder brings back the home directory.
void ABAddressBook::SetFolder(const std::string& folder) {
    std::lock_guard<std::mutex> hold(g_folderLock);
    g_folder = folder;
}

std::shared_ptr<ABAddressBook> ABAddressBook::ABAddressBookCreate() {
    auto handle = std::make_shared<ABAddressBook>();
    std::string folder;
    {
        std::lock_guard<std::mutex> hold(g_folderLock);
        folder = g_folder.empty() ? platform::app::NSHomeDirectory() : g_folder;
    }
    std::ifstream file(folder + "/" + AddressBookFile::kFileName, std::ios::binary);
    if (!file) {
        return handle;
    }
    std::ostringstream text;
    text << file.rdbuf();
    AddressBookFile book;
    std::string error;
    if (!ParseAddressBook(text.str(), book, error)) {
        std::fprintf(stderr, "[address book] %s unreadable: %s\n", AddressBookFile::kFileName, error.c_str());
        return handle;
    }
    // People listed in a file that refuses access are parsed but not handed over.
    if (book.accessGranted) {
        for (ABPerson& person : book.people) {
            handle->m_people.push_back(std::make_shared<ABPerson>(std::move(person)));
        }
    }
    return handle;
}

} // namespace platform::social
