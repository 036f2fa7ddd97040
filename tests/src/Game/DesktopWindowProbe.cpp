// Plays the program in a desktop window under a virtual X server and checks what a person would see
// and do: the window shows the picture the game presented (the PNG of --picture, which is turned for the
// landscape orientation as the window is), a second screen opens a second window, a mouse press arrives as a touch at
// the right screen point, and closing the window ends the run with "GAME END".
// Usage: desktop_window_probe VESK3 SANDBOX WORKDIR. Exit 0 passed, 1 failed, 77 skipped (no Xvfb).
// The probe starts its own virtual X server: Xvfb picks a free display itself and names it on a pipe
// once it accepts connections, so neither a display number taken by another run at the same time nor
// a server still starting up can fail the test.

#include "tests/support/PngPicture.h"
#include "tools/bundle/SampleBundle.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

bool WaitFor(const std::function<bool()>& condition, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The top-level window with that exact name, or 0.
Window FindWindow(Display* display, const char* name) {
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) {
        return 0;
    }
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        char* title = nullptr;
        if (XFetchName(display, children[i], &title) != 0 && title != nullptr) {
            if (std::strcmp(title, name) == 0) {
                found = children[i];
            }
            XFree(title);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// The share of the window's pixels that match the picture (RGBA, top row first) within a small tolerance.
double MatchingShare(Display* display, Window window, const std::vector<uint8_t>& picture, int width, int height) {
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) {
        return 0.0;
    }
    long matching = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const int red = static_cast<int>((pixel >> 16) & 0xFF);
            const int green = static_cast<int>((pixel >> 8) & 0xFF);
            const int blue = static_cast<int>(pixel & 0xFF);
            const uint8_t* expected = &picture[(static_cast<std::size_t>(y) * width + x) * 4];
            if (std::abs(red - expected[0]) <= 8 && std::abs(green - expected[1]) <= 8 &&
                std::abs(blue - expected[2]) <= 8) {
                ++matching;
            }
        }
    }
    XDestroyImage(image);
    return static_cast<double>(matching) / (static_cast<double>(width) * height);
}

void Click(Display* display, Window window, int x, int y) {
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

// What the window manager sends when the user closes the window.
void Close(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// Windows come and go while the probe looks at them (the second screen's among them): a request about
// one that is gone fails and is passed over instead of ending the probe.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

int Fail(const std::string& message, const std::string& log) {
    std::fprintf(stderr, "FAILED: %s\n--- program output ---\n%s\n", message.c_str(), log.c_str());
    return 1;
}

// A virtual X server of the probe's own, stopped when the probe ends.
class VirtualDisplay {
public:
    enum class Start { Started, Missing, Failed };

    ~VirtualDisplay() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // Starts Xvfb and waits until it names the display it serves (at most the seconds given). On success
    // DISPLAY names it, for the probe and the program it starts.
    Start start(double seconds) {
        int names[2];
        if (pipe(names) != 0) {
            return Start::Failed;
        }
        const std::string nameFd = std::to_string(names[1]);
        std::vector<std::string> words{"Xvfb", "-displayfd",   nameFd,      "-screen",
                                       "0",    "1600x1200x24", "-nolisten", "tcp"};
        std::vector<char*> arguments;
        for (std::string& word : words) {
            arguments.push_back(word.data());
        }
        arguments.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, names[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, arguments.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(names[1]);
        if (spawned != 0) {
            close(names[0]);
            m_pid = 0;
            return spawned == ENOENT ? Start::Missing : Start::Failed;
        }
        // The display number and a newline, written once the server listens; end of file if it failed.
        std::string number;
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (number.empty() || number.back() != '\n') {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            pollfd ready{names[0], POLLIN, 0};
            char byte = 0;
            if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0 || read(names[0], &byte, 1) != 1) {
                close(names[0]);
                return Start::Failed;
            }
            number += byte;
        }
        close(names[0]);
        number.pop_back();
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return Start::Started;
    }

private:
    pid_t m_pid = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: desktop_window_probe VESK3 SANDBOX WORKDIR\n");
        return 2;
    }
    const std::string program = argv[1];
    const std::filesystem::path sandbox = argv[2];
    const std::filesystem::path work = argv[3];
    std::filesystem::remove_all(sandbox);
    std::filesystem::create_directories(work);
    if (!tools::SampleBundle(sandbox).WriteAll()) {
        return Fail("the sample bundle cannot be written", "");
    }
    const std::string picture = (work / "window-frame.png").string();
    const std::string logPath = (work / "window-run.log").string();
    std::filesystem::remove(picture);

    VirtualDisplay server;
    switch (server.start(60.0)) {
    case VirtualDisplay::Start::Started:
        break;
    case VirtualDisplay::Start::Missing:
        std::printf("SKIPPED: Xvfb is missing\n");
        return 77;
    case VirtualDisplay::Start::Failed:
        return Fail("the virtual X server did not start", "");
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return Fail("the virtual X server accepts no connection", "");
    }
    XSetErrorHandler(IgnoreXError);

    std::vector<std::string> words{program,     "--sandbox",     sandbox.string(),  "--window",
                                   "--picture", picture + "@40", "--second-screen", "320x240"};
    std::vector<char*> arguments;
    for (std::string& word : words) {
        arguments.push_back(word.data());
    }
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, arguments.data(), environ) != 0) {
        return Fail("the program cannot be started", "");
    }
    posix_spawn_file_actions_destroy(&actions);
    int exitStatus = -1;
    const auto finish = [&](int code, const std::string& message) {
        if (exitStatus < 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        XCloseDisplay(display);
        return code == 0 ? 0 : Fail(message, ReadFile(logPath));
    };

    Window window = 0;
    if (!WaitFor([&] { return (window = FindWindow(display, "Vesk 3")) != 0; }, 60.0)) {
        return finish(1, "no window named \"Vesk 3\" appeared");
    }
    Window second = 0;
    if (!WaitFor([&] { return (second = FindWindow(display, "Vesk 3 - second screen")) != 0; }, 30.0)) {
        return finish(1, "the second screen has no window");
    }
    // Without a window manager both windows open centred, the second one over the main window's middle:
    // it goes to the screen's bottom-right corner so that the main window can be read whole. The second
    // screen's window is made again when the screen is attached again, so it is looked up and moved
    // before every look at the main window.
    const Screen* screen = DefaultScreenOfDisplay(display);
    const auto moveSecondWindowAway = [&] {
        second = FindWindow(display, "Vesk 3 - second screen");
        if (second != 0) {
            XMoveWindow(display, second, WidthOfScreen(screen) - 320, HeightOfScreen(screen) - 240);
            XSync(display, False);
        }
    };
    moveSecondWindowAway();
    if (!WaitFor([&] { return std::filesystem::exists(picture) && std::filesystem::file_size(picture) > 0; }, 60.0)) {
        return finish(1, "the program wrote no picture");
    }

    // The window shows the picture the program wrote: the presented frame turned as the status bar stands, in
    // landscape.
    const tests::PngPicture presented = tests::ReadPngPicture(picture);
    if (presented.rgba.empty()) {
        return finish(1, "the picture cannot be read");
    }
    if (presented.width <= presented.height) {
        return finish(1, "the picture is not in landscape: " + std::to_string(presented.width) + "x" +
                             std::to_string(presented.height));
    }
    double best = 0.0;
    const auto windowShowsThePicture = [&] {
        // Looked up again each time, as the window may still be opening.
        moveSecondWindowAway();
        window = FindWindow(display, "Vesk 3");
        XWindowAttributes attributes{};
        if (window == 0 || XGetWindowAttributes(display, window, &attributes) == 0) {
            return false;
        }
        if (attributes.width == presented.width && attributes.height == presented.height) {
            best = std::max(best, MatchingShare(display, window, presented.rgba, presented.width, presented.height));
        }
        return best >= 0.95;
    };
    // The sample scene animates (a spinning mesh, a pulsing light), so the window matches the picture
    // only while it still shows a frame close to the one written. The program is held still for the
    // first look, taken as soon as the picture exists: on a loaded machine the later frames can be far
    // apart in the animation, and looks taken while it runs may never land near the written frame.
    kill(pid, SIGSTOP);
    const bool matchedAtOnce = windowShowsThePicture();
    kill(pid, SIGCONT);
    if (!matchedAtOnce) {
        WaitFor(windowShowsThePicture, 20.0);
    }
    if (best < 0.95) {
        return finish(1, "the window shows " + std::to_string(best * 100.0) + "% of the presented picture");
    }

    // A press 100 pixels right of and 50 below the window's corner: in landscape at scale 2, the
    // screen point (320 - 25, 50) for orientation 3 or (25, 480 - 50) for orientation 4.
    Click(display, window, 100, 50);
    if (!WaitFor([&] { return ReadFile(logPath).find("[desktop] finger 0 ended") != std::string::npos; }, 20.0)) {
        return finish(1, "the mouse press did not arrive as a touch");
    }
    const std::string log = ReadFile(logPath);
    if (log.find("[desktop] finger 0 began at 295.0,50.0 points") == std::string::npos &&
        log.find("[desktop] finger 0 began at 25.0,430.0 points") == std::string::npos) {
        return finish(1, "the touch arrived at the wrong screen point");
    }

    Close(display, window);
    const bool ended = WaitFor(
        [&] {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
                return true;
            }
            return false;
        },
        60.0);
    if (!ended) {
        return finish(1, "closing the window did not end the run");
    }
    const std::string output = ReadFile(logPath);
    if (exitStatus != 0 || output.find("GAME END") == std::string::npos) {
        return finish(1, "the run did not end cleanly with GAME END (status " + std::to_string(exitStatus) + ")");
    }
    XCloseDisplay(display);
    std::printf("desktop window: picture %.1f%% shown, touch and close handled\n", best * 100.0);
    return 0;
}
