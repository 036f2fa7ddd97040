#pragma once

#include "vantor/core/detail/SIDedCollection.h"
#include "vantor/io/IReadFile.h"
#include "vantor/video/IShaderCode.h"
#include "vantor/video/IShaderManager.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>

namespace vantor::video {

// The shader manager of the programmable driver, for the shaders it builds from source code: it keeps the
// stage codes by name and id, the text of the shader configuration file ("glsl.config") appended to every
// source and code name, and the shader pack map ("file.map") telling for each program, stage, options and
// configuration whether its source is preprocessed already.
//
// A map line is the file field up to the first ';', the first flag character ('0' false, else true), a
// separator, the second flag character, a separator, and the key: "program.vert" or "program.frag", ";", the
// options, ";", then the extra text and the configuration text, their line breaks written as '^'. The first
// line of a key counts.
class ICodeShaderManager : public IShaderManager {
public:
    // One line of the pack map; both texts point into the manager's copy of the map.
    struct SShaderInfo {
        const char* key;
        const char* file;

        // The source is preprocessed already (the uniform-property macros are expanded).
        bool isPreprocessed() const { return key[-4] != 0; }
        // Handed to the code object when it is created.
        bool getSecondFlag() const { return key[-2] != 0; }
    };

    ~ICodeShaderManager() override;

    // Reads the configuration once and answers its length; -1 while the file is missing (a hint is logged
    // once per process and the next call tries again). Every '^' of the file stands for a line break.
    int32_t loadConfig(const char* fileName);
    const char* getConfig() const { return m_config.get(); }
    int32_t getConfigLength() const { return m_configLength; }

    // Reads "<directory>/file.map" once; a missing map logs a hint once per process and is tried again on
    // the next call.
    void loadShaderPak(const char* directory);
    // The same from the map's text, which replaces any map read before.
    void loadShaderPakText(std::string_view text);
    bool isShaderPakLoaded() const { return m_mapLoaded; }
    // The map line of a program's stage (below 7 the vertex stage, else the fragment stage) with the options
    // and extra texts and the configuration; null when there is none.
    const SShaderInfo* findPakEntry(const char* name, std::size_t nameLength, uint32_t stage, const char* options,
                                    std::size_t optionsLength, const char* extra, std::size_t extraLength) const;
    // The three texts and the configuration text concatenated, in a block of the thread's process-buffer heap
    // that the caller releases; its length goes to outLength when given.
    char* makeCodeName(const char* first, std::size_t firstLength, const char* second, std::size_t secondLength,
                       const char* third, std::size_t thirdLength, std::size_t* outLength = nullptr) const;

    Ptr<IShaderCode> findCode(const char* name) const;
    // Registers the code under its name (or the given one) with the lowest free id and answers the id.
    uint16_t addCode(const Ptr<IShaderCode>& code);
    uint16_t addCode(const char* name, const Ptr<IShaderCode>& code, bool ownsName);
    // Removes a code that only the manager holds, or any with force; false when nothing was removed.
    bool removeCode(uint16_t id, bool force);
    uint16_t getCodeCount() const { return m_codes.getCount(); }

    // The shaders, then the codes, that only the manager still holds.
    uint32_t removeUnusedShaders() override;

protected:
    ICodeShaderManager() = default;

    // The driver's file system, or null.
    Ptr<io::IReadFile> openFile(const char* fileName) const;

private:
    struct SKeyLess {
        bool operator()(const SShaderInfo& a, const SShaderInfo& b) const { return std::strcmp(a.key, b.key) < 0; }
    };

    void parseShaderPak(std::size_t size);

    core::detail::SIDedCollection<Ptr<IShaderCode>, uint16_t> m_codes;
    std::unique_ptr<char[]> m_config;
    int32_t m_configLength = -1;
    std::unique_ptr<char[]> m_map;
    std::set<SShaderInfo, SKeyLess> m_entries;
    bool m_mapLoaded = false;
};

} // namespace vantor::video
