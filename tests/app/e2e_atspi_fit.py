"""A window larger than its screen (run by e2e_atspi.sh at QT_SCALE_FACTOR=2,
where the window needs 1296 x 828 device pixels): it opens fitted to the
screen, frame and close button on it, and its content scrolls, the Tab key
bringing each control into view. Read as the window manager and a screen
reader see it; each row prints what was read when it fails.

On a 1280 x 1024 screen only the window's right margin is cut; where the
screen cuts the page itself (1024 x 768), LIMER_E2E_FIT_CUTS_PAGE=1 says so
and the Tab key must scroll the cut button into view."""

import os
import subprocess

import atspi_client as at

SCREEN = tuple(int(v) for v in subprocess.run(["xdotool", "getdisplaygeometry"], check=True,
                                              capture_output=True, text=True).stdout.split())
CUTS_PAGE = os.environ.get("LIMER_E2E_FIT_CUTS_PAGE") == "1"
# Qt gives AT-SPI its own (logical) pixels; X and the window manager count
# device pixels.
SCALE = 2

app = at.find_application("limer-config")
window = at.window(app, "ЛИМЕР USB Конфигуратор")
window_id = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "ЛИМЕР USB Конфигуратор"],
                           check=True, capture_output=True, text=True).stdout.split()[0]


def client_area():
    """The window's own area (without the frame) on the screen: x, y, w, h.
    From xwininfo, which translates to the root window: xdotool's
    getwindowgeometry adds the frame's offset once more under a reparenting
    window manager."""
    out = subprocess.run(["xwininfo", "-id", window_id], check=True, capture_output=True, text=True).stdout
    g = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
    return tuple(int(g[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def visible_area():
    """The part of the window's own area that is on the screen."""
    x, y, w, h = client_area()
    left, top = max(x, 0), max(y, 0)
    return left, top, min(x + w, SCREEN[0]) - left, min(y + h, SCREEN[1]) - top


def frame():
    """The window with the window manager's frame (title bar, borders)."""
    x, y, w, h = client_area()
    out = subprocess.run(["xprop", "-id", window_id, "_NET_FRAME_EXTENTS"],
                         check=True, capture_output=True, text=True).stdout
    left, right, top, bottom = (int(v) for v in out.split("=", 1)[1].split(","))
    return x - left, y - top, w + left + right, h + top + bottom


def inside(outer, inner):
    ox, oy, ow, oh = outer
    ix, iy, iw, ih = inner
    return ox <= ix and oy <= iy and ix + iw <= ox + ow and iy + ih <= oy + oh


def logger_button(name):
    """A push button of the data logger page, the first in the page stack."""
    page = at.find_one(window, [("layered pane", None)]).acc.getChildAtIndex(0)
    return at.find_one(page, [("push button", name)])


def save_button():
    return logger_button("Сохранить")


def on_screen(node):
    return tuple(v * SCALE for v in node.extents())


def frame_on_screen():
    f = frame()
    return inside((0, 0, *SCREEN), f), f


def a_scroll_bar_shows():
    bars = [n for n in at.walk(window) if n.role == "scroll bar" and n.showing
            and "Журнал" not in " ".join(n.path)]
    ranges = [(b.acc.queryValue().minimumValue, b.acc.queryValue().maximumValue) for b in bars]
    return any(hi > lo for lo, hi in ranges), ranges


def save_cut_by_the_edge():
    return not inside(visible_area(), on_screen(save_button())), (visible_area(), on_screen(save_button()))


def tab_brings_save_into_view():
    save = save_button()
    at.grab_focus(logger_button("Прочитать"))
    at.keys("Tab")
    at.EventRecorder().pump(0.5)
    return save.acc.getState().contains(at.pyatspi.STATE_FOCUSED) and inside(visible_area(), on_screen(save)), \
        (visible_area(), on_screen(save))


ROWS = [
    (f"on a {SCREEN[0]}x{SCREEN[1]} screen the frame, title bar and close button lie on it", frame_on_screen),
    ("the content scrolls: a scroll bar with a range shows", a_scroll_bar_shows),
] + ([
    ("\"Сохранить\" at the right is cut by the window's edge at first", save_cut_by_the_edge),
] if CUTS_PAGE else []) + [
    ("Tab from \"Прочитать\" focuses \"Сохранить\", in view whole", tab_brings_save_into_view),
]

at.run_checks("a window larger than its screen", ROWS)
