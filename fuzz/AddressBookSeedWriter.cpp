// Writes the seeds of the address-book reader's fuzz target: books of every field, names in several
// scripts and of escaped bytes, refused access, and damaged books (bad escapes, invalid UTF-8, unknown
// keys, repeated names).
#include "WriteSeed.h"

#include "tools/social/AddressBookWriter.h"

bool WriteAddressBookSeeds(const std::filesystem::path& folder) {
    using vesk::tools::AddressBookPerson;
    using vesk::tools::WriteAddressBook;
    const std::vector<AddressBookPerson> people = {
        {"Ann", std::nullopt, {"ann@example.org", "second@example.org"}, {"+1 555 0100"}},
        {std::nullopt, "Émile", {"e@example.org"}, {}},
        {std::nullopt, "Юрий", {"y@example.org"}, {}},
        {std::nullopt, std::nullopt, {"anon@example.org"}, {}},
        {"A&B=C", "x|y%z", {"a@b"}, {}},
        {"line\nbreak", "", {}, {"1"}},
    };
    const fuzzseeds::SeedFile seeds[] = {
        {"people.txt", WriteAddressBook(people)},
        {"refused.txt", WriteAddressBook(people, true)},
        {"empty.txt", ""},
        {"bad-escape.txt", "person last=%G1\n"},
        {"invalid-utf8.txt", "person first=%C3%28|email=a\n"},
        {"unknown-key.txt", "person nick=x\n"},
        {"name-twice.txt", "person first=a|first=b\n"},
        {"not-an-entry.txt", "people last=x\n"},
    };
    for (const auto& seed : seeds) {
        if (!fuzzseeds::WriteSeed(folder, seed.name, seed.bytes)) {
            return false;
        }
    }
    return true;
}
