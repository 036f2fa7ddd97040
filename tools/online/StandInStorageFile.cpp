/*
 * Turns a map of named records into length-prefixed text and back, and moves that text to and from
 * disk. Lengths mark where a name and its data end, so data may itself hold line ends or any other
 * byte. ReadStorageFile hands the whole file to ParseStorageFileText, and both empty the caller's
 * map first and fill it only once the entire text has parsed.
 */
#include "tools/online/StandInStorageFile.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace tools::online {

namespace {

constexpr const char* kHeader = "stand-in storage 1\n";

// A decimal count of at most 19 digits at text[at], up to the blank or line end that follows it; false for none.
bool ReadCount(const std::string& text, size_t& at, char end, size_t& count) {
    const size_t stop = text.find(end, at);
    // Nineteen digits hold at most 9999999999999999999, which fits a 64-bit size_t, so the sum
    // below cannot wrap there.
    if (stop == std::string::npos || stop == at || stop - at > 19) {
        return false;
    }
    count = 0;
    for (size_t i = at; i < stop; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        count = count * 10 + static_cast<size_t>(text[i] - '0');
    }
    at = stop + 1;
    return true;
}

} // namespace

std::string StorageFileText(const std::map<std::string, std::string>& records) {
    std::string text = kHeader;
    for (const auto& [name, data] : records) {
        // The record "bob/k" with data "xy" becomes "5 2", a line end, "bob/kxy" and a line end.
        text += std::to_string(name.size()) + " " + std::to_string(data.size()) + "\n" + name + data + "\n";
    }
    return text;
}

bool ParseStorageFileText(const std::string& text, std::map<std::string, std::string>& records, std::string& why) {
    records.clear();
    const std::string header = kHeader;
    if (text.compare(0, header.size(), header) != 0) {
        why = "it does not start with \"stand-in storage 1\"";
        return false;
    }
    size_t at = header.size();
    std::map<std::string, std::string> read;
    while (at < text.size()) {
        size_t nameLength = 0;
        size_t dataLength = 0;
        if (!ReadCount(text, at, ' ', nameLength) || !ReadCount(text, at, '\n', dataLength)) {
            why = "a record's lengths are not two counts";
            return false;
        }
        // Compared one at a time against what is left, so no sum of claimed lengths can overflow.
        const size_t left = text.size() - at;
        // Each subtraction follows the test that keeps it from going below zero. With 10 bytes
        // left, lengths 3 and 6 leave one for the line end; 3 and 7 are refused.
        if (nameLength > left || dataLength > left - nameLength || left - nameLength - dataLength < 1) {
            why = "a record's lengths run past the file";
            return false;
        }
        std::string name = text.substr(at, nameLength);
        // An empty name already fails the search for a slash, so front() is not reached on it.
        if (name.find('/') == std::string::npos || name.front() == '/') {
            why = "a record's name has no owner";
            return false;
        }
        std::string data = text.substr(at + nameLength, dataLength);
        at += nameLength + dataLength;
        if (text[at] != '\n') {
            why = "a record does not end its line";
            return false;
        }
        ++at;
        // A name that occurs twice keeps the data of its later record.
        read[std::move(name)] = std::move(data);
    }
    records = std::move(read);
    return true;
}

bool WriteStorageFile(const std::filesystem::path& file, const std::map<std::string, std::string>& records) {
    std::filesystem::path partial = file;
    partial += ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << StorageFileText(records);
        // Flushing here brings a failed write to light before the rename, so the earlier file
        // stays as it was. The block then closes the stream before the file is renamed.
        if (!out.flush()) {
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, file, error);
    return !error;
}

bool ReadStorageFile(const std::filesystem::path& file, std::map<std::string, std::string>& records,
                     std::string& why) {
    records.clear();
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        return true;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "it cannot be read";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseStorageFileText(text, records, why);
}

} // namespace tools::online
