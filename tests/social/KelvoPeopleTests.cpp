// Address-book people of the social views: the sandbox's people file, display names, the order of
// names and the people offered for e-mail.
#include "social/KelvoPeople.h"
#include "social/SendMailViewController.h"
#include "social/SendMailViewControllerIPad.h"

#include "platform/social/ABAddressBook.h"
#include "tests/support/TempSandbox.h"
#include "tools/social/AddressBookWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::social::ABAddressBook;
using platform::social::ABPerson;
using platform::social::ABRecordRef;
using platform::social::AddressBookFile;
using platform::social::ParseAddressBook;
using vesk::tools::AddressBookPerson;
using vesk::tools::WriteAddressBook;

// Points the address book at a sandbox folder of the test's own, so each test starts without a
// people file and reads only what it writes.
class KelvoPeopleTest : public ::testing::Test {
protected:
    void SetUp() override { ABAddressBook::SetFolder(sandbox.Root().string()); }
    void TearDown() override { ABAddressBook::SetFolder(""); }

    // Replaces the whole people file. With refused set, the book still lists its people but denies
    // access to them.
    void WriteBook(const std::vector<AddressBookPerson>& people, bool refused = false) {
        sandbox.Write(AddressBookFile::kFileName, WriteAddressBook(people, refused));
    }
    static std::vector<std::string> Names(const std::vector<ABRecordRef>& people) {
        std::vector<std::string> names;
        for (const ABRecordRef& person : people) {
            names.push_back(KelvoDisplayName(*person));
        }
        return names;
    }

    tests::TempSandbox sandbox;
};

TEST_F(KelvoPeopleTest, TheFileReadsNamesAddressesAndAccess) {
    AddressBookFile book;
    std::string error;
    // Comments, empty lines and both line endings are accepted. A repeated email key adds to the
    // list in order, and the last entry, with no fields at all, still counts as a person.
    ASSERT_TRUE(ParseAddressBook("# comment\r\n\nperson first=Ann|email=a%40x.org|email=b@y|phone=%2B1 2\n"
                                 "person last=A%7CB%3DC\nperson \n",
                                 book, error))
        << error;
    EXPECT_TRUE(book.accessGranted);
    ASSERT_EQ(book.people.size(), 3u);
    EXPECT_EQ(book.people[0].firstName, "Ann");
    EXPECT_FALSE(book.people[0].lastName);
    EXPECT_EQ(book.people[0].emails, (std::vector<std::string>{"a@x.org", "b@y"}));
    EXPECT_EQ(book.people[0].phones, (std::vector<std::string>{"+1 2"}));
    // Escapes are decoded after the line is split: "%7C" and "%3D" become '|' and '=' inside the
    // name and separate nothing.
    EXPECT_EQ(book.people[1].lastName, "A|B=C");
    EXPECT_FALSE(book.people[2].firstName);
    EXPECT_TRUE(book.people[2].emails.empty());

    // The same book is passed in again. Parsing replaces what it held, so no person from the
    // earlier text remains.
    ASSERT_TRUE(ParseAddressBook("access refused\nperson last=X\n", book, error));
    EXPECT_FALSE(book.accessGranted);

    // An empty first name is present: it still gives the trailing space.
    ASSERT_TRUE(ParseAddressBook("person first=\n", book, error));
    EXPECT_EQ(KelvoDisplayName(book.people.at(0)), " ");
}

TEST_F(KelvoPeopleTest, BadFilesAreRefusedWhole) {
    // The first five texts break UTF-8 in different ways: a lead byte without its continuation, a
    // surrogate, a form longer than needed, a value past the last code point, and a raw byte that
    // can't occur. The others break the line format or its length limit.
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {"person last=%C3%28\n", "invalid UTF-8"},
        {"person last=%ED%A0%80\n", "a surrogate"},
        {"person last=%C0%AF\n", "an overlong form"},
        {"person last=%F4%90%80%80\n", "above U+10FFFF"},
        {"person last=\xFF\n", "a raw invalid byte"},
        {"person last=%4\n", "a cut escape"},
        {"person last=%G0\n", "a bad escape"},
        {"person last=A|last=B\n", "a name twice"},
        {"person nick=A\n", "an unknown key"},
        {"person last\n", "a field without a value"},
        {"someone last=A\n", "not an entry"},
        {"person " + std::string(AddressBookFile::kMaxLineBytes, 'a') + "\n", "a long line"},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.why);
        AddressBookFile book;
        std::string error;
        EXPECT_FALSE(ParseAddressBook("person last=Kept\n" + bad.text, book, error));
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
        EXPECT_TRUE(book.people.empty());
    }
    std::string many;
    // The loop runs up to and including the limit, so the line has more fields than the limit
    // allows.
    for (size_t i = 0; i <= AddressBookFile::kMaxFields; ++i) {
        many += "email=a|";
    }
    AddressBookFile book;
    std::string error;
    EXPECT_FALSE(ParseAddressBook("person " + many + "\n", book, error));
}

TEST_F(KelvoPeopleTest, NobodyWithMailNoBookOrRefusedAccessGiveNoOne) {
    // One composer serves all the cases. It reads the file on each call, so every rewrite below
    // takes effect without a new object.
    SendMailViewController composer;
    EXPECT_TRUE(composer.getPeopleWithMail().empty()) << "no file";
    WriteBook({});
    EXPECT_TRUE(composer.getPeopleWithMail().empty()) << "empty book";
    // Ann has a telephone number only and Bo has nothing; a person without an e-mail address is
    // not offered.
    WriteBook({{"Ann", "Lee", {}, {"123"}}, {std::nullopt, "Bo", {}, {}}});
    EXPECT_TRUE(composer.getPeopleWithMail().empty()) << "nobody with an address";
    WriteBook({{"Ann", "Lee", {"a@x"}, {}}}, true);
    EXPECT_TRUE(composer.getPeopleWithMail().empty()) << "access refused";
    sandbox.Write(AddressBookFile::kFileName, "person last=%FF\n");
    EXPECT_TRUE(composer.getPeopleWithMail().empty()) << "unreadable";
}

TEST_F(KelvoPeopleTest, PeopleWithMailAreSortedAndNamedOnBothBuilds) {
    WriteBook({
        {std::nullopt, "Юрий", {"y@x"}, {}},
        {"Ann", std::nullopt, {"first@x", "second@x", "third@x"}, {}},
        {std::nullopt, "Lee", {"l@x"}, {}},
        {std::nullopt, std::nullopt, {"anon@x"}, {}},
        {std::nullopt, "Émile", {"e@x"}, {}},
        {std::nullopt, "bob", {"b@x"}, {}},
        {"Nobody", "Mailless", {}, {"1"}},
        {std::nullopt, "Carl", {"c@x"}, {}},
        {std::nullopt, "1x", {"1@x"}, {}},
        {std::nullopt, "Nz", {"nz@x"}, {}},
        {std::nullopt, "Na", {"na@x"}, {}},
    });
    // Case is ignored, so "bob" comes before "Carl". Letters outside ASCII follow all the ASCII
    // ones. The person without names sorts under "No Name", between "Na" and "Nz", and "Ann "
    // keeps the space that follows a first name. The person without mail is left out.
    const std::vector<std::string> expected = {"1x", "Ann ",    "bob", "Carl",  "Lee",
                                               "Na", "No Name", "Nz",  "Émile", "Юрий"};
    SendMailViewController phone;
    SendMailViewControllerIPad pad;
    for (const auto& people : {phone.getPeopleWithMail(), pad.getPeopleWithMail()}) {
        EXPECT_EQ(Names(people), expected);
        ASSERT_EQ(people.size(), expected.size());
        // Ann has three addresses; the first one in the file is taken.
        EXPECT_EQ(KelvoFirstEmail(*people[1]), "first@x");
    }
    // Each call reads the book again: new records.
    EXPECT_NE(phone.getPeopleWithMail().front(), phone.getPeopleWithMail().front());
}

TEST_F(KelvoPeopleTest, ComparisonFoldsCaseOnlyAndKeepsTiesInBookOrder) {
    const auto make = [](std::optional<std::string> first, std::optional<std::string> last) {
        auto person = platform::social::ABPersonCreate();
        person->firstName = std::move(first);
        person->lastName = std::move(last);
        return person;
    };
    // Sorting folds case but keeps diacritics, so "Zed" comes before "Émile". The folding can
    // lengthen a name: "ß" equals "SS". A space sorts before digits, and digits before letters.
    const struct {
        const char* a;
        const char* b;
        NSComparisonResult order;
    } cases[] = {
        {"bob", "BOB", NSOrderedSame},        {"bob", "Carl", NSOrderedAscending},
        {"Zed", "Émile", NSOrderedAscending}, {"émile", "Zed", NSOrderedDescending},
        {"Émile", "émile", NSOrderedSame},    {"1x", "a", NSOrderedAscending},
        {" y", "1x", NSOrderedAscending},     {"Юрий", "юрий", NSOrderedSame},
        {"Straße", "STRASSE", NSOrderedSame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(comparePeopleByDisplayName(make(std::nullopt, c.a), make(std::nullopt, c.b), nullptr), c.order);
    }
    // Same names, same address: both kept, in the book's order.
    WriteBook({{std::nullopt, "Twin", {"t@x"}, {}},
               {std::nullopt, "a", {"a@x"}, {}},
               {"", "Twin", {"t@x"}, {}},
               {std::nullopt, "twin", {"t@x"}, {}}});
    const auto people = SendMailViewController().getPeopleWithMail();
    EXPECT_EQ(Names(people), (std::vector<std::string>{" Twin", "a", "Twin", "twin"}));
}

TEST_F(KelvoPeopleTest, TypedAddressIsAPersonOfItsOwn) {
    // The typed text is not checked as an address; it serves unchanged as both the name and the
    // e-mail.
    const ABRecordRef typed = KelvoTypedAddressPerson("not an address;");
    EXPECT_EQ(KelvoDisplayName(*typed), "not an address;");
    EXPECT_EQ(KelvoFirstEmail(*typed), "not an address;");
    EXPECT_FALSE(typed->firstName);
    // Equal text still gives separate records, so two typed entries can be told apart by pointer.
    EXPECT_NE(KelvoTypedAddressPerson("a@b"), KelvoTypedAddressPerson("a@b"));
}

TEST_F(KelvoPeopleTest, SearchKeysIgnoreCaseAndDiacritics) {
    // Unlike the sort order, the search key drops diacritics too, so "emile" finds "Émile".
    EXPECT_EQ(KelvoSearchKey("Émile"), u"emile");
    EXPECT_TRUE(KelvoKeyContains(KelvoSearchKey("No Name"), KelvoSearchKey("NAME")));
    EXPECT_TRUE(KelvoKeyContains(KelvoSearchKey("Zoë Ångström"), KelvoSearchKey("ANGS")));
    // The second key is sought in the first: "ann" doesn't contain the longer "anna".
    EXPECT_FALSE(KelvoKeyContains(KelvoSearchKey("Ann"), KelvoSearchKey("anna")));
    EXPECT_TRUE(KelvoKeyBeginsWith(KelvoSearchKey("émile"), KelvoSearchKey("E")));
    // Letters of another script are not turned into Latin ones, and in the next check a leading
    // space is kept rather than trimmed.
    EXPECT_FALSE(KelvoKeyBeginsWith(KelvoSearchKey("Юрий"), KelvoSearchKey("Y")));
    EXPECT_FALSE(KelvoKeyBeginsWith(KelvoSearchKey(" y"), KelvoSearchKey("Y")));
}

} // namespace
