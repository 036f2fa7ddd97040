/*
 * Builds a line-based text: a '#' heading, an optional refusal line, then one line a person with
 * key=value fields joined by '|'. Values go through Encoded on their way into a line, so a
 * separator or line break inside a value cannot split a field or a record. A person without any
 * field still gets a line, "person " with nothing after it.
 */
#include "tools/social/AddressBookWriter.h"

namespace vesk::tools {

namespace {

std::string Encoded(const std::string& value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // Works on the unsigned byte, since a negative char would index kHex out of range: the
        // bytes C3 A9 become "%C3%A9", while a space (0x20) stays as it is.
        if (byte < 0x20 || byte > 0x7E || c == '%' || c == '|' || c == '=') {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

// The key is written unencoded, so it must hold no separator; first is cleared here so that later
// fields get their '|'.
void AddField(std::string& line, bool& first, const char* key, const std::string& value) {
    line += first ? "" : "|";
    first = false;
    line += key;
    line += '=';
    line += Encoded(value);
}

} // namespace

std::string WriteAddressBook(const std::vector<AddressBookPerson>& people, bool accessRefused) {
    std::string text = "# address book of the sandbox\n";
    if (accessRefused) {
        text += "access refused\n";
    }
    for (const AddressBookPerson& person : people) {
        std::string line = "person ";
        bool first = true;
        if (person.first) {
            AddField(line, first, "first", *person.first);
        }
        if (person.last) {
            AddField(line, first, "last", *person.last);
        }
        for (const std::string& email : person.emails) {
            AddField(line, first, "email", email);
        }
        for (const std::string& phone : person.phones) {
            AddField(line, first, "phone", phone);
        }
        text += line + "\n";
    }
    return text;
}

} // namespace vesk::tools
