// 5,000 address-book people sectioned into the contact table's 27 sections and searched keystroke by
// keystroke ("a", "an", "ann"), against ICU's Collator sorting the same display names in a plain
// std::sort loop: the anchor is the usual cost of ordering a contact list by name with ICU.
//   contact_table_benchmark --benchmark_repetitions=5
#include "social/KelvoPeople.h"
#include "social/TableViewController.h"

#include <benchmark/benchmark.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vesk::bench::contact_table {
namespace {

constexpr int kPeople = 5000;

// Built from the index alone, so both benchmarks get the same people on every run.
std::vector<platform::social::ABRecordRef> People() {
    static const char* const kFirst[] = {"Ann", "bob", "Émile", "Юрий", "Zoë", "Carl", "1x", "Nan"};
    static const char* const kLast[] = {"Lee", "Ångström", "Ho", "Smith", "Петров", "O'Neil", "de la Cruz"};
    std::vector<platform::social::ABRecordRef> people;
    for (int i = 0; i < kPeople; ++i) {
        auto person = platform::social::ABPersonCreate();
        // Leaves gaps on purpose: person 11 has only a last name, person 13 only a first, and
        // multiples of 143 (35 of the 5,000, counting 0) only an email address.
        if (i % 11 != 0) {
            // The divisors 8 here and 7 below must match the array lengths.
            person->firstName = std::string(kFirst[i % 8]) + std::to_string(i % 97);
        }
        if (i % 13 != 0) {
            person->lastName = std::string(kLast[i % 7]) + std::to_string(i);
        }
        person->emails = {"p" + std::to_string(i) + "@example.org"};
        people.push_back(std::move(person));
    }
    return people;
}

void BM_ContactTable_SectionAndSearch(benchmark::State& state) {
    const auto people = People();
    for (auto _ : state) {
        // A new table each time, so no sections or search text carry over; building and destroying
        // it is timed too.
        TableViewController table;
        table.setListOfItems(people);
        table.view();
        for (const char* typed : {"a", "an", "ann"}) {
            table.mySearchBar().typeText(typed);
        }
        benchmark::DoNotOptimize(table.tableData().size());
    }
    state.SetItemsProcessed(state.iterations() * kPeople);
}
BENCHMARK(BM_ContactTable_SectionAndSearch)->Unit(benchmark::kMillisecond);

void BM_ContactTable_IcuCollatorSort(benchmark::State& state) {
    std::vector<icu::UnicodeString> names;
    for (const auto& person : People()) {
        // Converted to UTF-16 before the loop, so the conversion stays out of the timing.
        names.push_back(icu::UnicodeString::fromUTF8(KelvoDisplayName(*person)));
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    // Must come before the collator is used, as a failed creation may leave it null. ICU warnings
    // pass this test.
    if (U_FAILURE(status)) {
        state.SkipWithError("no ICU collator");
        return;
    }
    // Secondary strength tells accents apart but ignores case.
    collator->setStrength(icu::Collator::SECONDARY);
    for (auto _ : state) {
        // Sorting works in place, so each pass needs a fresh unsorted copy; the copying is timed
        // as well.
        std::vector<icu::UnicodeString> sorted = names;
        std::sort(sorted.begin(), sorted.end(), [&](const icu::UnicodeString& a, const icu::UnicodeString& b) {
            // A fresh status per comparison, because ICU calls return at once when handed an
            // earlier error.
            UErrorCode compared = U_ZERO_ERROR;
            return collator->compare(a, b, compared) == UCOL_LESS;
        });
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetItemsProcessed(state.iterations() * kPeople);
}
BENCHMARK(BM_ContactTable_IcuCollatorSort)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vesk::bench::contact_table

BENCHMARK_MAIN();
