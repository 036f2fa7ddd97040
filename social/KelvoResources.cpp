/*
 * Finds a named file by trying the bundle and then the Documents folder, and hands back its path,
 * its bytes or an image. The functions build on each other: the image loader reads through
 * KelvoReadResource, which asks KelvoResourcePath for one path per place. An empty path means that
 * the place has no known root.
 */
#include "social/KelvoResources.h"

#include "bkf/DebugOutput.h"
#include "platform/app/NSBundle.h"

#include <fstream>
#include <iterator>

std::string KelvoResourcePath(const char* folder, const std::string& name, KelvoResourcePlace place) {
    if (place == KelvoResourcePlace::Bundle) {
        if (!name.empty() && name.front() == '/') {
            return name;
        }
        const std::string bundle = platform::app::NSBundle::mainBundle().bundlePath();
        return bundle.empty() ? std::string() : bundle + "/" + folder + "/" + name;
    }
    // The folder plays no part here: "a.png" becomes "<home>/Documents/a.png" whatever folder was
    // asked for.
    const std::string home = platform::app::NSHomeDirectory();
    return home.empty() ? std::string() : home + "/Documents/" + name;
}

bool KelvoReadResource(const char* folder, const std::string& name, std::string& contents) {
    for (const KelvoResourcePlace place : {KelvoResourcePlace::Bundle, KelvoResourcePlace::Documents}) {
        const std::string path = KelvoResourcePath(folder, name, place);
        std::ifstream file(path, std::ios::binary);
        // A file that opens but holds no bytes still counts as found and ends the search with
        // empty contents.
        if (!path.empty() && file) {
            contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            return true;
        }
    }
    return false;
}

std::shared_ptr<const platform::ui::UIImage> KelvoLoadResourceImage(const char* folder, const std::string& name) {
    std::string contents;
    if (!KelvoReadResource(folder, name, contents)) {
        bkf::Printf("kelvo: resource image %s not found", name.c_str());
        return nullptr;
    }
    return platform::ui::UIImage::imageWithData(reinterpret_cast<const uint8_t*>(contents.data()), contents.size(),
                                                name);
}
