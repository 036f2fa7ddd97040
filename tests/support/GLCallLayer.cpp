/*
 * Replaces each loaded entry point of a GL function set with a static function of the same
 * signature, and puts the saved set back on destruction. Such a function finds the layer through
 * s_active, counts the call by its index, then answers from the queued errors, a forced failure or
 * an override, or forwards to the saved original. Names, counts and failures share that index,
 * which is given out while the constructor walks the set.
 */
#include "tests/support/GLCallLayer.h"

#include <sstream>
#include <tuple>
#include <type_traits>

namespace tests {

using vantor::video::detail::SGLFunctions;

GLCallLayer* GLCallLayer::s_active = nullptr;

namespace {

// Pointers to members of different types can't be compared with ==, so the types are checked first
// and the comparison is compiled only when they match.
template <auto A, auto B> constexpr bool isSameMember() {
    if constexpr (std::is_same_v<decltype(A), decltype(B)>) {
        return A == B;
    } else {
        return false;
    }
}

// The entry point installed in place of one member of the set; its index names it in the layer.
template <auto Member, class = decltype(Member)> struct SLayeredEntry;

// Takes the member's function type apart, so that call has exactly the signature the member can
// hold.
template <auto Member, class Result, class... Arguments>
struct SLayeredEntry<Member, Result (*SGLFunctions::*)(Arguments...)> {
    // Static because a plain GL function pointer carries no context. Each new layer that installs
    // this entry overwrites it.
    static inline int index = -1;

    static Result call(Arguments... arguments) {
        GLCallLayer& layer = *GLCallLayer::active();
        layer.record(index);
        if constexpr (isSameMember<Member, &SGLFunctions::getError>()) {
            // An error queued by a failed call is handed out before OpenGL is asked, so the
            // driver's own errors wait until the queue is empty.
            if (const unsigned int queued = layer.takeQueuedError()) {
                return queued;
            }
        }
        // failure() also queues the error, so it must run just once per call.
        if (layer.failure(index) != 0) {
            // A failed generation hands out the zero name.
            if constexpr (std::is_same_v<std::tuple<Arguments...>, std::tuple<GLsizei, GLuint*>>) {
                // Matched by signature, not by name: a count and a writable name array. The
                // glDelete* calls take const names and don't match.
                const auto [count, names] = std::tuple<Arguments...>(arguments...);
                for (GLsizei i = 0; i < count; ++i) {
                    names[i] = 0;
                }
            }
            if constexpr (!std::is_void_v<Result>) {
                return Result{};
            } else {
                return;
            }
        }
        if constexpr (isSameMember<Member, &SGLFunctions::getIntegerv>()) {
            const auto [name, value] = std::tuple<Arguments...>(arguments...);
            int overridden = 0;
            if (layer.overriddenInteger(name, overridden)) {
                *value = overridden;
                return;
            }
        }
        if constexpr (isSameMember<Member, &SGLFunctions::getString>()) {
            const auto [name] = std::tuple<Arguments...>(arguments...);
            const char* overridden = nullptr;
            if (layer.overriddenString(name, overridden)) {
                return reinterpret_cast<const GLubyte*>(overridden);
            }
            const GLubyte* text = (layer.original().*Member)(arguments...);
            // Only OpenGL's own extension string is filtered; a text given through setString has
            // already been returned as it is.
            if (name == GL_EXTENSIONS && text != nullptr) {
                return reinterpret_cast<const GLubyte*>(layer.filterExtensions(reinterpret_cast<const char*>(text)));
            }
            return text;
        } else {
            return (layer.original().*Member)(arguments...);
        }
    }
};

struct SInstaller {
    SGLFunctions& functions;
    bool fixedFunction;
    std::vector<std::string>& names;

    template <auto Member> void entry(const char* programmableName, const char* fixedName) {
        const char* name = fixedFunction ? fixedName : programmableName;
        // An entry without a name in this API, or one not loaded, is left alone, so code that
        // tests the pointer for null still sees null.
        if (name == nullptr || functions.*Member == nullptr) {
            return;
        }
        // Taken before the name is appended, so the index is the position the name is about to
        // get.
        SLayeredEntry<Member>::index = static_cast<int>(names.size());
        names.emplace_back(name);
        functions.*Member = &SLayeredEntry<Member>::call;
    }
};

} // namespace

GLCallLayer::GLCallLayer(SGLFunctions& functions, bool isFixedFunction)
    : m_functions(functions), m_original(functions) {
    // m_original was copied in the initializer list, before any pointer is replaced. The counts
    // can be sized only after the walk has filled m_names.
    SInstaller installer{functions, isFixedFunction, m_names};
    SGLFunctions::visitEntryPoints(installer);
    m_counts.assign(m_names.size(), 0);
    s_active = this;
}

GLCallLayer::~GLCallLayer() {
    // Copies the whole set back, which also undoes other changes made to it since the layer was
    // made.
    m_functions = m_original;
    s_active = nullptr;
}

int GLCallLayer::indexOf(const std::string& name) const {
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int GLCallLayer::count(const std::string& name) const {
    const int index = indexOf(name);
    // A name that isn't installed counts 0, the same as one never called, so a misspelt name looks
    // like no calls.
    return index >= 0 ? m_counts[static_cast<std::size_t>(index)] : 0;
}

void GLCallLayer::resetCounts() {
    m_counts.assign(m_names.size(), 0);
}

std::map<std::string, int> GLCallLayer::counts() const {
    std::map<std::string, int> called;
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (m_counts[i] != 0) {
            called[m_names[i]] = m_counts[i];
        }
    }
    return called;
}

void GLCallLayer::failCall(const std::string& name, unsigned int error) {
    const int index = indexOf(name);
    // Names that were not installed are ignored.
    if (index >= 0) {
        m_failing[index] = error;
    }
}

void GLCallLayer::passCall(const std::string& name) {
    // An unknown name gives -1, which failCall never stores, so nothing is erased. Errors already
    // queued stay queued.
    m_failing.erase(indexOf(name));
}

unsigned int GLCallLayer::failure(int index) {
    const auto failing = m_failing.find(index);
    if (failing == m_failing.end()) {
        return 0;
    }
    // Each failing call adds its own entry: two failures need two glGetError calls to clear.
    m_queuedErrors.push_back(failing->second);
    return failing->second;
}

unsigned int GLCallLayer::takeQueuedError() {
    if (m_queuedErrors.empty()) {
        return 0;
    }
    const unsigned int error = m_queuedErrors.front();
    m_queuedErrors.erase(m_queuedErrors.begin());
    return error;
}

// Rebuilds the list with single spaces: "A B C" with B hidden and D added becomes "A C D". The
// pointer refers to m_filteredExtensions and holds only until the next call.
const char* GLCallLayer::filterExtensions(const char* extensions) {
    std::istringstream words(extensions);
    std::string name;
    m_filteredExtensions.clear();
    while (words >> name) {
        // Whole words are compared, so hiding a name keeps longer names that begin with it.
        if (m_hidden.count(name) == 0) {
            m_filteredExtensions += m_filteredExtensions.empty() ? name : " " + name;
        }
    }
    for (const std::string& added : m_added) {
        m_filteredExtensions += m_filteredExtensions.empty() ? added : " " + added;
    }
    return m_filteredExtensions.c_str();
}

void GLCallLayer::setString(unsigned int name, const char* text) {
    // The flag tells a null answer from an empty text, which the string alone could not.
    m_strings[name] = {text != nullptr, text != nullptr ? text : ""};
}

bool GLCallLayer::overriddenString(unsigned int name, const char*& text) const {
    const auto found = m_strings.find(name);
    if (found == m_strings.end()) {
        return false;
    }
    text = found->second.first ? found->second.second.c_str() : nullptr;
    return true;
}

bool GLCallLayer::overriddenInteger(unsigned int name, int& value) const {
    const auto found = m_integers.find(name);
    if (found == m_integers.end()) {
        return false;
    }
    value = found->second;
    return true;
}

} // namespace tests
