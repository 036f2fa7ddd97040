#pragma once

#include "vantor/video/detail/SGLFunctions.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tests {

// A test layer over a driver's OpenGL ES entry-point set: while it lives every loaded entry point goes
// through it, so a test can count calls by their GL name, hide extensions from glGetString(GL_EXTENSIONS)
// and make calls fail. A failing call does not reach OpenGL: it hands out zero names (glGen*), answers 0
// or null, and the next glGetError reports the failure's error. One layer at a time; made and destroyed on
// the thread that draws.
class GLCallLayer {
public:
    // isFixedFunction: the set's API is OpenGL ES 1.1 (the names counted and failed are that API's).
    GLCallLayer(vantor::video::detail::SGLFunctions& functions, bool isFixedFunction);
    ~GLCallLayer();
    GLCallLayer(const GLCallLayer&) = delete;
    GLCallLayer& operator=(const GLCallLayer&) = delete;

    // Calls of the GL function of that name since the layer was made or the counts were reset.
    int count(const std::string& name) const;
    void resetCounts();
    // Every GL name called at least once, with its count.
    std::map<std::string, int> counts() const;

    // Extensions left out of the extension string (the driver then takes its fallbacks).
    void hideExtensions(std::set<std::string> names) { m_hidden = std::move(names); }
    // Names appended to the extension string, as a device that has them would report them.
    void addExtensions(std::vector<std::string> names) { m_added = std::move(names); }
    // glGetString of that name answers the text (null: the context has none) instead of OpenGL's.
    void setString(unsigned int name, const char* text);
    // glGetIntegerv of that name answers the value instead of OpenGL's.
    void setInteger(unsigned int name, int value) { m_integers[name] = value; }
    // From now on calls of that GL function fail with the error (GL_OUT_OF_MEMORY by default).
    void failCall(const std::string& name, unsigned int error = 0x0505);
    void passCall(const std::string& name);

    // Used by the installed entry points.
    static GLCallLayer* active() { return s_active; }
    void record(int index) { ++m_counts[static_cast<std::size_t>(index)]; }
    // The failure's error when the call must fail; 0 otherwise. A failing call queues its error.
    unsigned int failure(int index);
    // The queued error of a failed call, once; 0 when none is queued.
    unsigned int takeQueuedError();
    const char* filterExtensions(const char* extensions);
    // The overridden answer of glGetString; false when OpenGL answers.
    bool overriddenString(unsigned int name, const char*& text) const;
    bool overriddenInteger(unsigned int name, int& value) const;
    const vantor::video::detail::SGLFunctions& original() const { return m_original; }

private:
    int indexOf(const std::string& name) const;

    static GLCallLayer* s_active;
    vantor::video::detail::SGLFunctions& m_functions;
    vantor::video::detail::SGLFunctions m_original;
    std::vector<std::string> m_names;
    std::vector<int> m_counts;
    std::map<int, unsigned int> m_failing;
    std::vector<unsigned int> m_queuedErrors;
    std::set<std::string> m_hidden;
    std::vector<std::string> m_added;
    std::string m_filteredExtensions;
    std::map<unsigned int, std::pair<bool, std::string>> m_strings;
    std::map<unsigned int, int> m_integers;
};

} // namespace tests
