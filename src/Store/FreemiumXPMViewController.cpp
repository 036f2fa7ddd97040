/*
 * Shows a web page in a window over the game, on a child view that start builds from a backdrop,
 * header picture, close button, web view and activity indicator. drawXPMTDBrowserWindow places the
 * parts and rotateChild turns the whole. The web view reports to this object as its delegate, and
 * a finished load or a link handed to the system sets m_pageLoaded. The timer's targetMethod reads
 * that flag and, if it is not set, shows an alert and closes the window. quitXPMTD takes down what
 * start built.
 */
#include "Store/FreemiumXPMViewController.h"

#include "Store/XpmSettings.h"

#include "Game/GameDelegate.h"
#include "Game/GameDelegateServices.h"
#include "Game/GameView.h"
#include "Render/GameVersion.h"
#include "bkf/DebugOutput.h"
#include "bkwebtools/source/Codecs.h"
#include "platform/app/NSLocale.h"
#include "platform/app/NSTimer.h"
#include "platform/app/UIActivityIndicatorView.h"
#include "platform/app/UIAlertView.h"
#include "platform/app/UIApplication.h"
#include "platform/app/UIButton.h"
#include "platform/device/DeviceSettings.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "social/KelvoResources.h"
#include "social/KelvoStartQuery.h"

#include <cmath>
#include <numbers>

namespace {

using platform::app::CGRect;

constexpr const char* kResourceFolder = "FREEMIUMXPM_RES";
constexpr int32_t kLanguageCount = 10;
// The store's web addresses whose links go to the system.
constexpr const char* kStorePrefixes[] = {"http://phobos.apple.com", "http://itunes.apple.com"};
constexpr const char* kPlayPrefix = "play:";
// The gray activity indicator style.
constexpr int kGrayIndicatorStyle = 2;

// Indexed by the language number in the same order as kAlertMessages, and AlertButton's index 4 is
// the "SP" entry here. A reordering has to change all three.
constexpr const char* kXpmPageLanguageCodes[kLanguageCount] = {"EN", "FR", "DE", "IT", "SP",
                                                               "JP", "KR", "CN", "BR", "RU"};
constexpr const char* kAlertMessages[kLanguageCount] = {
    "No internet connection available. Please make sure your device is connected to the internet.",
    "Aucune connexion Internet disponible. Veuillez vous assurer que votre appareil est connecté à Internet",
    "Keine Internetverbindung verfügbar. Versichere dich bitte, dass dein Gerät mit dem Internet verbunden ist.",
    "Connessione internet non disponibile. Assicurati che il tuo dispositivo sia connesso a internet.",
    ("No hay ninguna conexión a internet disponible. Por favor, asegúrate de que tu dispositivo esté conectado a "
     "internet."),
    "インターネット接続を利用できません\nデバイスがインターネットに接続されているかご確認ください",
    "인터넷에 연결되어 있지 않습니다. 장치가 인터넷에 연결되어 있는지 확인하세요.",
    "无网络连接。请确认您的设备已经连入网络。",
    "Não há conexão disponível. Certifique-se de que seu aparelho está conectado à internet.",
    "Невозможно соединиться с сервером. Сеть не найдена. Пожалуйста, попробуйте позже.",
};

// An index outside 0 to 9 falls back to entry 0: -1, which reset leaves, and 10 both give "EN".
int32_t ClampLanguage(int32_t index) {
    return index >= 0 && index < kLanguageCount ? index : 0;
}

// rfind with position 0 tests only the start of the text: "iPad2,1" passes, "iPhone4,1" does not.
bool IsPadClass() {
    return platform::device::GetDeviceSettings().machine.rfind("iPad", 0) == 0;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// The search resumes behind the inserted value, so a value that contains its own placeholder is
// not replaced again and the loop ends.
void ReplaceEvery(std::string& text, const std::string& placeholder, const std::string& value) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

// A picture of the resource folder, else of the Documents folder.
std::shared_ptr<const platform::ui::UIImage> LoadPicture(const std::string& name) {
    return KelvoLoadResourceImage(kResourceFolder, name);
}

// A square of black at half opacity.
std::shared_ptr<const platform::ui::UIImage> Backdrop(uint32_t side) {
    // Four bytes a pixel: all start at 0, then each fourth, the alpha, becomes 128. The cast comes
    // first so that the products are computed as size_t; side 1024 gives 4194304 bytes.
    std::vector<uint8_t> pixels(static_cast<std::size_t>(side) * side * 4, 0);
    for (std::size_t i = 3; i < pixels.size(); i += 4) {
        pixels[i] = 128;
    }
    return std::make_shared<const platform::ui::UIImage>(side, side, std::move(pixels), "xpm_backdrop");
}

void Place(platform::app::UIView* view, const CGRect& frame) {
    if (view != nullptr) {
        view->initWithFrame(frame);
    }
}

// Gives the view the size and centres it at the point.
void SizeAndCentre(platform::app::UIView& view, float width, float height, platform::app::CGPoint centre) {
    // The frame sets the position too, so the centre has to be set after it.
    view.initWithFrame(CGRect{0.0f, 0.0f, width, height});
    view.setCenter(centre);
}

} // namespace

FreemiumXPMViewController& FreemiumXPMViewController::sharedSingleton() {
    static FreemiumXPMViewController instance;
    return instance;
}

// The game's own view comes first. Without a delegate or its view, a 320 by 480 one is made and
// kept in m_view until reset.
std::shared_ptr<platform::app::UIView> FreemiumXPMViewController::loadView() {
    if (GameDelegate* delegate = GameDelegate::sharedInstance()) {
        if (std::shared_ptr<platform::app::UIView> view = delegate->getView()) {
            return view;
        }
    }
    if (!m_view) {
        m_view = std::make_shared<platform::app::UIView>();
        m_view->initWithFrame(CGRect{0.0f, 0.0f, 320.0f, 480.0f});
    }
    return m_view;
}

std::string FreemiumXPMViewController::PageUrl(int32_t languageIndex) {
    // The capitals are placeholders and the search is case-sensitive, so from=FROM keeps its name
    // and only the value changes. VERSION stands in the text twice and both are filled.
    std::string url = XpmAddress() +
                      "/redir/freemium/ifreemium.php?from=FROM&country=COUNTRY&lg=LANG&udid=UDIDPHONE&ver=VERSION"
                      "&d=DEVICE&f=FIRMWARE&ver=VERSION";
    char version[32] = {};
    GetGameVersionString(version, sizeof(version));
    const platform::device::DeviceSettings device = platform::device::GetDeviceSettings();
    const std::string country = platform::app::NSLocale::currentCountryCode();
    // Every value is percent-encoded, so none can add or change a parameter of the page.
    const auto escaped = [](const std::string& value) {
        std::string text;
        // A value that cannot be encoded becomes empty instead of going in raw.
        return bkwt::EscapeUrl(value, text) ? text : std::string();
    };
    ReplaceEvery(url, "VERSION", escaped(version));
    ReplaceEvery(url, "FROM", escaped(GetGameCode()));
    ReplaceEvery(url, "LANG", kXpmPageLanguageCodes[ClampLanguage(languageIndex)]);
    ReplaceEvery(url, "COUNTRY", escaped(country.empty() ? "XX" : country));
    ReplaceEvery(url, "DEVICE", escaped(device.machine));
    ReplaceEvery(url, "FIRMWARE", escaped(device.systemVersion));
    ReplaceEvery(url, "UDIDPHONE", escaped(KelvoDeviceAddress()));
    return url;
}

const char* FreemiumXPMViewController::AlertMessage(int32_t languageIndex) {
    return kAlertMessages[ClampLanguage(languageIndex)];
}

const char* FreemiumXPMViewController::AlertButton(int32_t languageIndex) {
    return ClampLanguage(languageIndex) == 4 ? "Acep." : "OK";
}

void FreemiumXPMViewController::start(int32_t languageIndex) {
    // A second start first takes down the open window, or its views and timer would stay behind
    // the new ones.
    if (m_isInXPM) {
        quitXPMTD();
    }
    m_languageIndex = languageIndex;
    m_isInXPM = true;
    m_pageLoaded = false;
    // Repeats until quitXPMTD invalidates it. It starts before the page is requested, so building
    // the window counts against kCloseSeconds too. The closure holds this object's bare address,
    // so the timer must not outlive it.
    m_timer = platform::app::NSTimer::scheduledTimer(kCloseSeconds, true,
                                                     [this](platform::app::NSTimer&) { targetMethod(); });
    const platform::app::UIApplication* application = platform::app::UIApplication::sharedApplication();
    m_orientation = application != nullptr ? application->statusBarOrientation() : 1;
    m_isPad = IsPadClass();
    bkf::Printf("XPM: shown for language %d", languageIndex);

    m_childView = std::make_shared<platform::app::UIView>();
    if (m_isPad) {
        m_childView->initWithFrame(CGRect{0.0f, 0.0f, 768.0f, 1024.0f});
    } else {
        SizeAndCentre(*m_childView, 320.0f, 480.0f, {0.0f, 0.0f});
    }
    // The side is the longer edge of the window, so one square picture covers it upright and
    // turned.
    const uint32_t side = m_isPad ? 1024 : 480;
    m_backdropImage = Backdrop(side);
    m_backdropView = std::make_shared<platform::ui::UIImageView>(m_backdropImage);
    // Subviews added later lie in front, so the backdrop goes in first and the activity indicator,
    // added last, shows over the web view.
    m_childView->addSubview(m_backdropView);

    const int32_t language = ClampLanguage(languageIndex);
    const std::string code = Lower(kXpmPageLanguageCodes[language]);
    m_headerImage = LoadPicture((m_isPad ? "window_ipad_" : "window_") + code + ".png");
    m_headerView = std::make_shared<platform::ui::UIImageView>();
    m_headerView->setImage(m_headerImage);
    // The frames given in start last only where drawXPMTDBrowserWindow is not called, as for
    // orientation 2; for 1, 3 and 4 it replaces them below.
    m_headerView->initWithFrame(CGRect{20.0f, 105.0f, 280.0f, 220.0f});
    m_childView->addSubview(m_headerView);

    m_closeButton = std::make_shared<platform::app::UIButton>();
    m_closeButton->initWithFrame(CGRect{250.0f, 127.0f, 35.0f, 39.0f});
    // The iPad is tested first, whatever its system; after it, version "3.1.3" gives
    // close_but_low.png and "4.2" gives close_but.png.
    const std::string closePicture = m_isPad ? "close_ipad.png"
                                     : platform::device::GetDeviceSettings().systemVersion.rfind("3.", 0) == 0
                                         ? "close_but_low.png"
                                         : "close_but.png";
    m_closeButton->setImage(LoadPicture(closePicture), nullptr);
    m_closeButton->setTouchUpInsideAction([this] { quitXPMTD(); });
    m_childView->addSubview(m_closeButton);

    m_webView = std::make_shared<platform::ui::UIWebView>();
    m_webView->initWithFrame(CGRect{23.0f, 164.0f, 274.0f, 155.0f});
    m_webView->setBackgroundColor(platform::app::UIColor::clearColor());
    m_webView->setDelegate(this);
    m_childView->addSubview(m_webView);

    m_activity = std::make_shared<platform::app::UIActivityIndicatorView>(kGrayIndicatorStyle);
    m_activity->initWithFrame(CGRect{145.0f, 215.0f, 32.0f, 32.0f});
    m_activity->setHidden(false);
    m_childView->addSubview(m_activity);

    loadView()->addSubview(m_childView);
    if (m_orientation == 1 || m_orientation == 3 || m_orientation == 4) {
        drawXPMTDBrowserWindow(m_orientation, 0.0f);
    }
    rotateChild(m_orientation, true);
    // Loaded last: the delegate may hand a link to the system at once.
    m_webView->loadRequest(PageUrl(languageIndex));
}

// Orientations 1 and 2 are applied only at the start, as no turn and a half turn. 3 and 4 apply
// each time, as a quarter turn one way or the other, and also make the view wider than high; other
// values do nothing.
void FreemiumXPMViewController::rotateChild(int32_t orientation, bool atStart) {
    if (!m_childView) {
        return;
    }
    const float quarter = static_cast<float>(std::numbers::pi / 2.0);
    switch (orientation) {
    case 1:
        if (atStart) {
            m_childView->setTransform(platform::app::CGAffineTransform::rotation(0.0f));
        }
        return;
    case 2:
        if (atStart) {
            m_childView->setTransform(platform::app::CGAffineTransform::rotation(static_cast<float>(std::numbers::pi)));
        }
        return;
    case 3:
    case 4:
        break;
    default:
        return;
    }
    m_childView->setTransform(platform::app::CGAffineTransform::rotation(orientation == 3 ? quarter : -quarter));
    if (m_isPad) {
        // Orientation 3 centres on the middle of 768 by 1024; 4 keeps the centre the view has,
        // read before SizeAndCentre resets the frame.
        const platform::app::CGPoint centre =
            orientation == 3 ? platform::app::CGPoint{384.0f, 512.0f} : m_childView->center();
        SizeAndCentre(*m_childView, 1024.0f, 768.0f, centre);
    } else {
        // (160, 240) is the middle of an upright 320 by 480 area, which the 480 by 320 view covers
        // exactly once turned.
        SizeAndCentre(*m_childView, 480.0f, 320.0f, {160.0f, 240.0f});
    }
}

void FreemiumXPMViewController::drawXPMTDBrowserWindow(int32_t orientation, float yOffset) {
    if (!m_childView) {
        return;
    }
    if (m_headerView) {
        m_headerView->setImage(m_headerImage);
    }
    const float o = yOffset;
    struct Layout {
        CGRect header, close, web, activity, backdrop;
    };
    Layout layout{};
    // An iPad gets this one wide layout whatever the orientation.
    if (m_isPad) {
        layout = {
            {119, 125, 768, 517}, {810, 138, 64, 57}, {139, 213, 730, 410}, {471, 351, 64, 64}, {0, 0, 1024, 768}};
    } else if (orientation == 1) {
        layout = {{10, 65, 300, 245}, {255, 73, 45, 35}, {13, 109, 294, 195}, {145, 160, 32, 32}, {0, -20, 320, 480}};
    } else if (orientation == 3 || orientation == 4) {
        // A positive offset moves the four parts up but not the backdrop: 5 puts the header at y 5
        // instead of 10. start and updateOrientation both pass 0.
        layout = {{12, 10 - o, 456, 300},
                  {418, 15 - o, 45, 34},
                  {22, 58 - o, 437, 242},
                  {220, 140 - o, 32, 32},
                  {0, 0, 480, 320}};
    } else {
        return;
    }
    Place(m_headerView.get(), layout.header);
    Place(m_closeButton.get(), layout.close);
    Place(m_webView.get(), layout.web);
    Place(m_activity.get(), layout.activity);
    Place(m_backdropView.get(), layout.backdrop);
}

// Takes only 3 and 4, so an open window can flip from one to the other, while a change to 1 or 2
// is ignored. With no window open both calls return at once.
void FreemiumXPMViewController::updateOrientation(int32_t orientation) {
    if (orientation != 3 && orientation != 4) {
        return;
    }
    m_orientation = orientation;
    drawXPMTDBrowserWindow(orientation, 0.0f);
    rotateChild(orientation, false);
}

// Also works with no window open, as each pointer is tested before use; start, reset, the close
// button and targetMethod all close through here.
void FreemiumXPMViewController::quitXPMTD() {
    for (const std::shared_ptr<platform::app::UIView>& view :
         {std::static_pointer_cast<platform::app::UIView>(m_headerView),
          std::static_pointer_cast<platform::app::UIView>(m_closeButton),
          std::static_pointer_cast<platform::app::UIView>(m_backdropView),
          std::static_pointer_cast<platform::app::UIView>(m_webView),
          std::static_pointer_cast<platform::app::UIView>(m_activity)}) {
        if (view) {
            view->removeFromSuperview();
        }
    }
    if (m_webView) {
        // The delegate goes first, so nothing that stopping the load sets off can call back into
        // this object.
        m_webView->setDelegate(nullptr);
        m_webView->stopLoading();
    }
    m_headerView.reset();
    m_headerImage.reset();
    m_closeButton.reset();
    m_backdropView.reset();
    m_backdropImage.reset();
    m_webView.reset();
    m_activity.reset();
    if (m_timer) {
        // Letting go of the pointer alone need not stop a repeating timer, which would go on
        // calling targetMethod.
        m_timer->invalidate();
        m_timer.reset();
    }
    if (m_childView) {
        m_childView->removeFromSuperview();
        m_childView.reset();
    }
    m_isInXPM = false;
}

// Beyond closing the window, it drops the fallback view and puts the language back to -1, which
// ClampLanguage reads as entry 0.
void FreemiumXPMViewController::reset() {
    quitXPMTD();
    m_view.reset();
    m_pageLoaded = false;
    m_languageIndex = -1;
    m_orientation = 0;
}

// Once the page has loaded, each firing returns at once and the window stays open. Otherwise the
// alert shows once, since quitXPMTD also stops the timer.
void FreemiumXPMViewController::targetMethod() {
    if (m_pageLoaded) {
        return;
    }
    std::shared_ptr<platform::app::UIAlertView> alert =
        platform::app::UIAlertView::create("", AlertMessage(m_languageIndex), nullptr, AlertButton(m_languageIndex));
    alert->show();
    quitXPMTD();
}

void FreemiumXPMViewController::handToSystem(const std::string& url) {
    if (m_activity) {
        m_activity->stopAnimating();
    }
    // A link handed over counts as a loaded page, or the timer would later report a missing
    // connection.
    m_pageLoaded = true;
    if (platform::app::UIApplication* application = platform::app::UIApplication::sharedApplication()) {
        application->openURL(url);
    }
}

bool FreemiumXPMViewController::webViewShouldStartLoadWithRequest(platform::ui::UIWebView& view,
                                                                  const platform::net::NSURLRequest& request,
                                                                  platform::ui::UIWebViewNavigationType type) {
    const std::string& url = request.url;
    if (type == platform::ui::UIWebViewNavigationType::LinkClicked) {
        // A tapped link becomes a new load of the same view, which is asked again as such.
        view.loadRequest(url);
        return false;
    }
    for (const char* prefix : kStorePrefixes) {
        if (url.rfind(prefix, 0) == 0) {
            handToSystem(url);
        }
    }
    // The prefix is cut off before the hand-over: "play:abc" passes on "abc".
    if (url.rfind(kPlayPrefix, 0) == 0) {
        handToSystem(url.substr(std::char_traits<char>::length(kPlayPrefix)));
    }
    return true;
}

void FreemiumXPMViewController::webViewDidStartLoad(platform::ui::UIWebView&) {
    if (m_activity) {
        m_activity->startAnimating();
    }
}

void FreemiumXPMViewController::webViewDidFinishLoad(platform::ui::UIWebView&) {
    if (m_activity) {
        m_activity->stopAnimating();
    }
    // A later failed load does not clear this; only start and reset do.
    m_pageLoaded = true;
}

// The failure is only logged and m_pageLoaded stays as it is, so if no load has succeeded, the
// player gets the alert at the timer's next firing.
void FreemiumXPMViewController::webViewDidFailLoadWithError(platform::ui::UIWebView&,
                                                            const platform::app::NSError& error) {
    bkf::Printf("Error:%s", error.description.c_str());
}
