/*
 * Makes Ctrl+Alt+letter reach the program even when its window is not active, and falls back to an
 * in-window shortcut where it cannot. registerKey first drops any earlier registration, then asks
 * the system for the key: RegisterHotKey on Windows, or passive grabs on the X11 root window for
 * every keycode of the letter combined with each lock state. When the system gives at least part
 * of the key, the object installs itself as the application's native event filter, and
 * nativeEventFilter turns the matching WM_HOTKEY message or key press into activated().
 * unregisterKey undoes all of it and sets the mode back to None.
 */
#include "app/service_hot_key.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#if defined(LIMER_HAVE_XCB)
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#endif

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace {

#if defined(Q_OS_WIN)
// The id that ties RegisterHotKey, UnregisterHotKey and the wParam of WM_HOTKEY to this one key.
constexpr int kHotKeyId = 15;
#endif

#if defined(LIMER_HAVE_XCB)
// The filter compares the pressed modifiers with exactly these, so the key does not fire with
// Shift or Super also held.
constexpr std::uint16_t kHotKeyModifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;  // Ctrl+Alt
// Caps Lock and Num Lock change the modifier state; the grab must hold with
// either or both of them on.
constexpr std::uint16_t kLockCombos[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
#endif

}  // namespace

// Stored upper-case because addWindowShortcut counts from 'A' and Windows letter key codes are the
// upper-case character codes: 'q' becomes 'Q', and the shortcut key becomes Key_A + 16 = Key_Q.
ServiceHotKey::ServiceHotKey(QChar letter, QWidget* window)
    : QObject(window), letter_(letter.toUpper()), window_(window)
{}

// Without this, the grabs, the hot key and the event filter would outlive the object.
ServiceHotKey::~ServiceHotKey() { unregisterKey(); }

bool ServiceHotKey::registerKey()
{
    // Lets registerKey be called again without stacking a second shortcut or grab on top of the
    // first.
    unregisterKey();
#if defined(Q_OS_WIN)
    // winId() gives the window a native handle if it has none yet; the hot key's WM_HOTKEY
    // messages then come through the native event filter as windows_generic_MSG.
    if (RegisterHotKey(reinterpret_cast<HWND>(window_->winId()), kHotKeyId, MOD_CONTROL | MOD_ALT,
                       static_cast<UINT>(letter_.unicode()))) {
        mode_ = Mode::Windows;
        QCoreApplication::instance()->installNativeEventFilter(this);
        filterInstalled_ = true;
        return true;
    }
#else
    // registerX11 returns true only when every grab succeeds. After a partial grab it returns
    // false but leaves the mode at X11, so the shortcut below is added as well.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && registerX11())
        return true;
#endif
    // The system would not give the whole key: it still works while the
    // window is active, whenever the key reaches the window.
    addWindowShortcut();
    return false;
}

void ServiceHotKey::addWindowShortcut()
{
    // Qt's letter keys run consecutively from Key_A, so the letter's distance from 'A' picks its
    // key: 'S' gives Key_A + 18 = Key_S.
    shortcut_ =
        new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key(Qt::Key_A + (letter_.unicode() - u'A'))), window_);
    // With ApplicationShortcut the key works while any of the program's windows is active, not
    // only window_.
    shortcut_->setContext(Qt::ApplicationShortcut);
    connect(shortcut_, &QShortcut::activated, this, &ServiceHotKey::activated);
    // A partial X11 grab keeps the mode at X11, so Shortcut means the system gave nothing.
    if (mode_ == Mode::None)
        mode_ = Mode::Shortcut;
}

void ServiceHotKey::unregisterKey()
{
    if (filterInstalled_) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        filterInstalled_ = false;
    }
#if defined(Q_OS_WIN)
    if (mode_ == Mode::Windows)
        UnregisterHotKey(reinterpret_cast<HWND>(window_->winId()), kHotKeyId);
#endif
    if (mode_ == Mode::X11)
        unregisterX11();
    // shortcut_ is null when no shortcut was added, and deleting null does nothing.
    delete shortcut_;
    shortcut_ = nullptr;
    mode_ = Mode::None;
}

bool ServiceHotKey::registerX11()
{
#if defined(LIMER_HAVE_XCB)
    // Null when the program does not run on X11; without a connection nothing is grabbed.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    connection_ = x11->connection();
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup);
    if (!screen.data)
        return false;
    // The grabs go on the first screen's root window only.
    root_ = screen.data->root;

    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection_);
    if (!symbols)
        return false;
    // Latin letter keysyms equal their lower-case character codes.
    const xcb_keysym_t keysym = static_cast<xcb_keysym_t>(letter_.toLower().unicode());
    // One keysym can sit on several keys. The list ends at XCB_NO_SYMBOL and is released with
    // free.
    if (xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym)) {
        for (xcb_keycode_t* k = codes; *k != XCB_NO_SYMBOL; ++k)
            keycodes_.push_back(*k);
        free(codes);
    }
    xcb_key_symbols_free(symbols);
    if (keycodes_.empty())
        return false;

    // Every lock combination of every key of the letter: a combination
    // another client holds stays with it (not reported), the others are ours.
    bool any = false;
    bool all = true;
    for (const std::uint8_t code : keycodes_) {
        for (const std::uint16_t lock : kLockCombos) {
            // A checked request, so xcb_request_check waits for the server and reports each
            // refused combination on its own.
            const xcb_void_cookie_t cookie = xcb_grab_key_checked(connection_, 1, root_, kHotKeyModifiers | lock, code,
                                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
                free(error);
                all = false;
            } else {
                any = true;
            }
        }
    }
    xcb_flush(connection_);
    // With no grab at all, the state is cleared and no filter is installed, so registerKey falls
    // back to the shortcut alone.
    if (!any) {
        keycodes_.clear();
        connection_ = nullptr;
        return false;
    }
    mode_ = Mode::X11;
    QCoreApplication::instance()->installNativeEventFilter(this);
    filterInstalled_ = true;
    return all;
#else
    return false;
#endif
}

void ServiceHotKey::unregisterX11()
{
#if defined(LIMER_HAVE_XCB)
    if (!connection_)
        return;
    // Releases the same keycode and lock combinations that registerX11 tried.
    for (const std::uint8_t code : keycodes_)
        for (const std::uint16_t lock : kLockCombos)
            xcb_ungrab_key(connection_, code, root_, kHotKeyModifiers | lock);
    xcb_flush(connection_);
    keycodes_.clear();
    connection_ = nullptr;
#endif
}

bool ServiceHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result)
{
    Q_UNUSED(result);
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#if defined(LIMER_HAVE_XCB)
    if (mode_ == Mode::X11 && eventType == "xcb_generic_event_t") {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit of response_type marks an event sent by another client; masking it off lets
        // those key presses count too.
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
            return false;
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        // Keeps only Shift, Control, Alt (Mod1) and Super (Mod4), which drops Caps Lock and Num
        // Lock: Ctrl+Alt with Num Lock on gives Control|Mod1|Mod2, which becomes Control|Mod1 and
        // matches.
        const std::uint16_t state =
            key->state & (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
        if (state != kHotKeyModifiers)
            return false;
        for (const std::uint8_t code : keycodes_) {
            if (key->detail == code) {
                emit activated();
                // Returning true consumes the event, so Qt does not deliver it any further.
                return true;
            }
        }
        return false;
    }
#endif
#if defined(Q_OS_WIN)
    if (mode_ == Mode::Windows && eventType == "windows_generic_MSG") {
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_HOTKEY && msg->wParam == kHotKeyId) {
            emit activated();
            return true;
        }
    }
#endif
    return false;
}
