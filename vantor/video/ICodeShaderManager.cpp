/*
 * Looks up shader stage codes and the texts that identify them. The configuration text, once
 * loaded, becomes part of both the pack map keys and the code names, so loadConfig has to run
 * before findPakEntry or makeCodeName for their results to include it. The pack map is parsed in
 * place: its entries are pointers into m_map, which must stay unchanged while they are in use.
 * Stage codes live in m_codes, apart from the shaders that the base class manages.
 */
#include "vantor/video/ICodeShaderManager.h"

#include "vantor/CDevice.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/io/IReadFile.h"
#include "vantor/memory/ProcessBuffer.h"
#include "vantor/os/Printer.h"
#include "vantor/video/IVideoDriver.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace vantor::video {

namespace {

// Each missing-file hint is logged once per process.
std::atomic<bool> g_mapHintLogged{false};
std::atomic<bool> g_configHintLogged{false};

// Reads the whole file into a zero-terminated block; null when it cannot be read whole.
std::unique_ptr<char[]> readWhole(io::IReadFile& file, std::size_t& size) {
    // An empty file is a success with size 0 and an empty string; only a negative length or a
    // short read gives null. Callers rely on this to tell an empty file from a missing one.
    const int32_t length = file.getSize();
    if (length < 0) {
        return nullptr;
    }
    std::unique_ptr<char[]> text(new char[static_cast<std::size_t>(length) + 1]);
    if (length > 0 && file.read(text.get(), length) != length) {
        return nullptr;
    }
    text[static_cast<std::size_t>(length)] = '\0';
    size = static_cast<std::size_t>(length);
    return text;
}

} // namespace

ICodeShaderManager::~ICodeShaderManager() {
    m_codes.removeAll(true);
}

Ptr<io::IReadFile> ICodeShaderManager::openFile(const char* fileName) const {
    // A gap in the chain from driver to device to file system gives null, which the loaders treat
    // like a missing file.
    const CDevice* device = m_driver != nullptr ? m_driver->getDevice() : nullptr;
    io::IFileSystem* files = device != nullptr ? device->getFileSystem() : nullptr;
    return files != nullptr ? files->createAndOpenFile(fileName) : nullptr;
}

int32_t ICodeShaderManager::loadConfig(const char* fileName) {
    // -1 means not loaded yet. A loaded empty file has length 0, so it also ends the retries, and
    // later calls ignore their file name.
    if (m_configLength != -1) {
        return m_configLength;
    }
    const Ptr<io::IReadFile> file = openFile(fileName);
    std::size_t size = 0;
    std::unique_ptr<char[]> text = file != nullptr ? readWhole(*file, size) : nullptr;
    if (text == nullptr) {
        // exchange answers the previous value, so of several threads arriving together just one
        // logs.
        if (!g_configHintLogged.exchange(true)) {
            // Both files are optional and shaders build without them: the hint is information, not a fault.
            os::Printer::logf(ELL_INFORMATION, "%s not found; if you do not need one, create an empty one",
                              fileName != nullptr ? fileName : "");
        }
        return -1;
    }
    // One character replaces another, so the length stays valid. findPakEntry turns the line
    // breaks back into '^' for its keys.
    for (std::size_t i = 0; i < size; ++i) {
        if (text[i] == '^') {
            text[i] = '\n';
        }
    }
    m_config = std::move(text);
    m_configLength = static_cast<int32_t>(size);
    return m_configLength;
}

void ICodeShaderManager::loadShaderPak(const char* directory) {
    if (m_mapLoaded) {
        return;
    }
    // "/file.map" and the ending zero take 10 bytes, which leaves room for a directory of 54
    // characters; snprintf cuts a longer path.
    char path[64];
    std::snprintf(path, sizeof path, "%s/file.map", directory != nullptr ? directory : "");
    const Ptr<io::IReadFile> file = openFile(path);
    std::size_t size = 0;
    std::unique_ptr<char[]> text = file != nullptr ? readWhole(*file, size) : nullptr;
    if (text == nullptr) {
        if (!g_mapHintLogged.exchange(true)) {
            os::Printer::logf(ELL_INFORMATION,
                              "%s not found; if you do not use a shader pak, provide an %s (which can be empty "
                              "in some cases)",
                              path, path);
        }
        return;
    }
    // The entries point into the old map text, so they go before it is freed; otherwise inserting
    // new keys would compare against released memory.
    m_entries.clear();
    m_map = std::move(text);
    m_mapLoaded = true;
    parseShaderPak(size);
}

// This replaces a map that is already loaded, and marks the map as loaded, so later loadShaderPak
// calls return at once.
void ICodeShaderManager::loadShaderPakText(std::string_view text) {
    // One byte more than the text: a last line without its line break is ended in place.
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (!text.empty()) {
        std::memcpy(copy.get(), text.data(), text.size());
    }
    copy[text.size()] = '\0';
    m_entries.clear();
    m_map = std::move(copy);
    m_mapLoaded = true;
    parseShaderPak(text.size());
}

// Cuts the text into strings by writing zeros over separators. The line "x;1;0;sky.vert;;" yields
// file "x", flags 1 and 0, and key "sky.vert;;", which starts 5 characters after the first ';'.
// Both loaders allocate one byte beyond size, so a last line without a break can be ended at end
// itself.
void ICodeShaderManager::parseShaderPak(std::size_t size) {
    char* const end = m_map.get() + size;
    for (char* line = m_map.get(); line < end;) {
        char* newline = static_cast<char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
        char* lineEnd = newline != nullptr ? newline : end;
        char* next = newline != nullptr ? newline + 1 : end;
        if (newline != nullptr && next < end && *next == '\r') {
            ++next; // "\n\r"
        }
        // The first test keeps an empty line from looking at the character before it, which for
        // the first line would lie outside the block.
        if (lineEnd > line && lineEnd[-1] == '\r') {
            --lineEnd; // "\r\n"
        }
        *lineEnd = '\0';
        // A line needs the file field, its ';', two flags with their separators and a key.
        char* semicolon = static_cast<char*>(std::memchr(line, ';', static_cast<std::size_t>(lineEnd - line)));
        // A distance of exactly 5 is accepted and gives an empty key, which is the zero at
        // lineEnd.
        if (semicolon != nullptr && lineEnd - semicolon >= 5) {
            *semicolon = '\0';
            // The flags are stored as the bytes 1 and 0 because SShaderInfo reads them at key[-4]
            // and key[-2] and tests against zero, where the character '0' would count as true.
            semicolon[1] = semicolon[1] != '0' ? 1 : 0;
            semicolon[3] = semicolon[3] != '0' ? 1 : 0;
            m_entries.insert({semicolon + 5, line}); // an existing key keeps its first line
        }
        line = next;
    }
}

const ICodeShaderManager::SShaderInfo* ICodeShaderManager::findPakEntry(const char* name, std::size_t nameLength,
                                                                        uint32_t stage, const char* options,
                                                                        std::size_t optionsLength, const char* extra,
                                                                        std::size_t extraLength) const {
    // The key must match a map line byte for byte. Program "sky", stage 0, options "FOG", extra
    // text "A\nB" and configuration "C\n" give "sky.vert;FOG;A^BC^".
    std::string key;
    key.reserve(nameLength + optionsLength + extraLength + (m_configLength > 0 ? m_configLength : 0) + 9);
    key.append(name != nullptr ? name : "", name != nullptr ? nameLength : 0);
    key.append(stage < 7 ? ".vert;" : ".frag;");
    key.append(options != nullptr ? options : "", options != nullptr ? optionsLength : 0);
    key.push_back(';');
    // Only the part from here on has its line breaks rewritten; name and options are compared as
    // given.
    const std::size_t textsStart = key.size();
    key.append(extra != nullptr ? extra : "", extra != nullptr ? extraLength : 0);
    if (m_configLength > 0) {
        key.append(m_config.get(), static_cast<std::size_t>(m_configLength));
    }
    for (std::size_t i = textsStart; i < key.size(); ++i) {
        if (key[i] == '\n') {
            key[i] = '^';
        }
    }
    // The probe needs no file text, as the ordering reads only the key. The answer points at the
    // element in the set, so it holds until another map is loaded.
    const auto found = m_entries.find(SShaderInfo{key.c_str(), nullptr});
    return found != m_entries.end() ? &*found : nullptr;
}

char* ICodeShaderManager::makeCodeName(const char* first, std::size_t firstLength, const char* second,
                                       std::size_t secondLength, const char* third, std::size_t thirdLength,
                                       std::size_t* outLength) const {
    // An unloaded configuration has length -1 and must count as 0 here, or the block would come
    // out one byte short.
    const std::size_t configLength = m_configLength > 0 ? static_cast<std::size_t>(m_configLength) : 0;
    const std::size_t length = firstLength + secondLength + thirdLength + configLength;
    char* text = static_cast<char*>(core::allocProcessBuffer(length + 1));
    if (text == nullptr) {
        return nullptr;
    }
    char* out = text;
    // The configuration goes last and keeps its real line breaks, unlike in the pack keys.
    for (const auto& [part, partLength] :
         {std::pair{first, firstLength}, std::pair{second, secondLength}, std::pair{third, thirdLength},
          std::pair<const char*, std::size_t>{m_config.get(), configLength}}) {
        if (part != nullptr && partLength != 0) {
            std::memcpy(out, part, partLength);
            out += partLength;
        }
    }
    *out = '\0';
    // The length is measured from what was written, since a null part is skipped even if its given
    // length was not zero.
    if (outLength != nullptr) {
        *outLength = static_cast<std::size_t>(out - text);
    }
    return text;
}

Ptr<IShaderCode> ICodeShaderManager::findCode(const char* name) const {
    const uint16_t id = m_codes.getId(name);
    return id != decltype(m_codes)::kInvalidId ? m_codes.getValue(id) : nullptr;
}

// The name text comes from the code object, so ownsName is false. A null code is not registered
// and answers kInvalidId.
uint16_t ICodeShaderManager::addCode(const Ptr<IShaderCode>& code) {
    return code != nullptr ? addCode(code->getName().c_str(), code, false) : decltype(m_codes)::kInvalidId;
}

uint16_t ICodeShaderManager::addCode(const char* name, const Ptr<IShaderCode>& code, bool ownsName) {
    return m_codes.insert(name, code, ownsName);
}

bool ICodeShaderManager::removeCode(uint16_t id, bool force) {
    return m_codes.remove(id, force);
}

uint32_t ICodeShaderManager::removeUnusedShaders() {
    // Shaders go first, so that a code held only by a removed shader can be dropped in the same
    // call. The answer is the base class's count; removed codes are not added to it.
    const uint32_t removed = IShaderManager::removeUnusedShaders();
    // The ids are gathered first because removing a code changes the collection that byName walks.
    std::vector<uint16_t> ids;
    for (const auto& [name, node] : m_codes.byName()) {
        ids.push_back(node.id);
    }
    for (const uint16_t id : ids) {
        m_codes.remove(id, false);
    }
    return removed;
}

} // namespace vantor::video
