// The service hot key on a real X server (these tests run under Xvfb with
// the xcb platform and are skipped elsewhere): when another client already
// holds Ctrl+Alt+S, the key still works while the window is active.
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <QGuiApplication>
#include <QTabWidget>
#include <QTest>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/service_hot_key.h"
#include "app_fixture.h"

namespace {

// The modifier mask that each grab combines with one lock mask.
constexpr std::uint16_t kCtrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

// Another program on the same X server that holds Ctrl+Alt+<letter> with
// the given lock modifiers.
class OtherClient {
public:
    // Its own connection makes the X server treat it as a separate client. It collects every
    // keycode that produces the letter's keysym and grabs each one on the root window once per
    // lock mask.
    OtherClient(char letter, const std::vector<std::uint16_t>& locks) : connection_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection_);
        // The cast works because the keysym of a Latin-1 letter equals its character code.
        if (xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, static_cast<xcb_keysym_t>(letter))) {
            // The keycode list ends with XCB_NO_SYMBOL and is allocated by the library, hence the
            // free after it.
            for (xcb_keycode_t* k = codes; *k != XCB_NO_SYMBOL; ++k)
                codes_.push_back(*k);
            free(codes);
        }
        xcb_key_symbols_free(symbols);
        for (const std::uint8_t code : codes_) {
            for (const std::uint16_t lock : locks) {
                const xcb_void_cookie_t cookie = xcb_grab_key_checked(connection_, 1, root_, kCtrlAlt | lock, code,
                                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
                // Checked requests return the error here. One refused grab is enough to mark the
                // client as not holding the key.
                if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
                    free(error);
                    holds_ = false;
                }
            }
        }
        // A letter with no keycode holds nothing either.
        holds_ = holds_ && !codes_.empty();
    }
    // Disconnecting releases every grab this client took, so the key is free again at the end of
    // each case.
    ~OtherClient() { xcb_disconnect(connection_); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;
    bool holds() const { return holds_; }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    std::vector<std::uint8_t> codes_;
    bool holds_ = true;
};

// The four lock states the grabs cover: none, Lock, Mod2, and both together.
const std::vector<std::uint16_t> kAllLocks = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

class ServiceHotKeyX11 : public AppFixture {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (the xcb platform)";
    }
    // The service pages count as shown when the tab of sheet 3 is visible.
    bool servicePagesShown() const { return tabs()->isTabVisible(tabs()->indexOf(sheet(3))); }
    // Ctrl+Alt+S as the X server hands it to the active window.
    void pressInWindow()
    {
        // The event goes straight to the window rather than through the X server, so another
        // client's grab cannot take it.
        QTest::sendKeyEvent(QTest::Click, window_.get(), Qt::Key_S, QString(QChar(0x13)),
                            Qt::ControlModifier | Qt::AltModifier);
    }
};

struct HeldCase {
    const char* what;
    std::vector<std::uint16_t> heldByOther;
    ServiceHotKey::Mode mode;
    bool windowShortcut;
};

TEST_F(ServiceHotKeyX11, WhatTheSystemWillNotGiveStillWorksWhileTheWindowIsActive)
{
    // Only a grab held elsewhere for the plain combination adds a window shortcut next to the
    // system-wide key. With all four lock states held, the window shortcut is the only way left.
    const HeldCase cases[] = {
        {"nothing held elsewhere: system-wide only", {}, ServiceHotKey::Mode::X11, false},
        {"the plain combination held elsewhere", {0}, ServiceHotKey::Mode::X11, true},
        {"every lock combination held elsewhere", kAllLocks, ServiceHotKey::Mode::Shortcut, true},
    };
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The other client grabs before the window starts, so its grabs already exist when the
        // window registers its hot key.
        OtherClient other('s', c.heldByOther);
        ASSERT_TRUE(other.holds());
        startWindow();  // registers the hot key
        EXPECT_EQ(window_->serviceHotKey()->mode(), c.mode);
        EXPECT_EQ(window_->serviceHotKey()->hasWindowShortcut(), c.windowShortcut);
        if (c.windowShortcut) {
            window_->show();
            window_->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
            pressInWindow();
            EXPECT_TRUE(servicePagesShown());
            pressInWindow();
            EXPECT_FALSE(servicePagesShown());
        }
        // Closing the window has to release the hot key completely. The reset lets the next case
        // start a new window that registers it afresh.
        window_->close();
        EXPECT_EQ(window_->serviceHotKey()->mode(), ServiceHotKey::Mode::None);
        EXPECT_FALSE(window_->serviceHotKey()->hasWindowShortcut());
        window_.reset();
    }
}

}  // namespace
