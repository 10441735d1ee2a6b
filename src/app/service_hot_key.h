// The service hot key Ctrl+Alt+<letter>, system-wide where the platform has
// such keys: on X11 a passive grab on the root window, on Windows
// RegisterHotKey. Where the system does not give the key (Wayland, macOS,
// offscreen, or another program holds the combination) the key is also a
// shortcut that works while one of the program's windows is active.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QChar>
#include <QObject>
#include <cstdint>
#include <vector>

class QShortcut;
class QWidget;
struct xcb_connection_t;

class ServiceHotKey : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    enum class Mode { None, X11, Windows, Shortcut };

    // window: the main window (the Windows hot key is registered on it, the
    // fallback shortcut lives in it).
    ServiceHotKey(QChar letter, QWidget* window);
    ~ServiceHotKey() override;

    // True when the key is system-wide in full. The window does not examine
    // it: otherwise the key works while the window is active.
    bool registerKey();
    void unregisterKey();
    // X11 or Windows while the system gives the key at least in part, else
    // Shortcut (None once unregistered).
    Mode mode() const { return mode_; }
    // The in-window shortcut is there (the system-wide key is not whole).
    bool hasWindowShortcut() const { return shortcut_ != nullptr; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void activated();

private:
    bool registerX11();
    void addWindowShortcut();
    void unregisterX11();

    QChar letter_;
    QWidget* window_;
    Mode mode_ = Mode::None;
    QShortcut* shortcut_ = nullptr;
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::vector<std::uint8_t> keycodes_;
    bool filterInstalled_ = false;
};
