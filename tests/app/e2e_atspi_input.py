"""Real wheel and key events over named controls (run by e2e_atspi.sh with
the real program and a simulated series 24 instrument): each control is
found through the accessibility tree, xdotool sends the X server's own
events at its place on the screen, and the outcome is read back through the
tree. Each table row: where, what is done, what must follow."""

import sys
import time

import atspi_client as at

app = at.find_application("limer-config")
window = at.window(app, "ЛИМЕР USB Конфигуратор")
PAGE_STACK = [("layered pane", None)]  # the pages, in the order of their tabs


def logger_page():
    pane = at.find_one(window, PAGE_STACK)
    return pane.acc.getChildAtIndex(0)  # the data logger page, first tab


def control(role, name=None):
    nodes = [n for n in at.walk(logger_page()) if n.role == role and (name is None or n.name == name)]
    if len(nodes) != 1:
        raise LookupError(f"{role} {name!r}: {len(nodes)} on the data logger page")
    return nodes[0]


def name_becomes(role, expected, timeout=3.0):
    """Waits until the one control of the role on the page has the name."""
    deadline = time.monotonic() + timeout
    read = None
    while time.monotonic() < deadline:
        read = control(role).name
        if read == expected:
            return True, read
        time.sleep(0.05)
    return False, read


# Actions: each a function of no arguments.
def wheel_over_focused_interval(notches):
    def act():
        combo = control("combo box")
        if not at.tab_to(combo):
            raise RuntimeError("the interval list did not take the focus")
        at.wheel(combo, notches)
    return act


def tab_from(name):
    def act():
        if not at.grab_focus(control("push button", name)):
            raise RuntimeError(f"{name!r} did not take the focus")
        at.keys("Tab")
    return act


# Expectations: each a function returning (ok, what was read).
def interval_shows(text):
    return lambda: name_becomes("combo box", text)


def focus_event_on(role, name):
    def expect(rec):
        event = rec.wait(lambda e: e[1] == role and e[2] == name and e[3] == 1)
        return event is not None, [e for e in rec.events if e[3] == 1]
    return expect


ROWS = [
    # (what, action, expectation on the tree, or on the focus events)
    ("a wheel notch down over the focused interval list selects the next entry",
     wheel_over_focused_interval(1), ("tree", interval_shows("10 секунд"))),
    ("a wheel notch up over it selects the entry before again",
     wheel_over_focused_interval(-1), ("tree", interval_shows("5 секунд"))),
    ("Tab from \"По умолчанию\" moves the focus to \"Прочитать\"",
     tab_from("По умолчанию"), ("focus", focus_event_on("push button", "Прочитать"))),
]

failed = 0
for what, act, (kind, expect) in ROWS:
    try:
        if kind == "focus":
            with at.EventRecorder("object:state-changed:focused") as rec:
                act()
                ok, read = expect(rec)
        else:
            act()
            ok, read = expect()
    except Exception as e:
        ok, read = False, f"{type(e).__name__}: {e}"
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        print(f"      read: {read!r}")
        failed += 1
print(f"xdotool over AT-SPI: {len(ROWS) - failed} of {len(ROWS)} expectations hold")
sys.exit(1 if failed else 0)
