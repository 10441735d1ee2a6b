"""Real wheel and key events over named controls (run by e2e_atspi.sh with
the real program and a simulated series 24 instrument): each control is
found through the accessibility tree, xdotool sends the X server's own
events at its place on the screen, and the outcome is read back through the
tree. Each table row: where, what is done, what must follow."""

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


def picker(which):
    """The clock's time (0) or date (1) picker, in the order of the page."""
    nodes = [n for n in at.walk(logger_page()) if n.role == "spin button"]
    if len(nodes) != 2:
        raise LookupError(f"{len(nodes)} pickers on the data logger page")
    return nodes[which]


def step_that_changes_the_hour():
    """+1 (up) or -1 (down): the step that changes the time picker's hour
    whatever the clock shows (up stops at 23, down at 0)."""
    return 1 if int((picker(0).text() or "00")[:2]) < 12 else -1


def wheel_over_unfocused_time_picker():
    def act():
        if not at.grab_focus(control("push button", "Сохранить")):
            raise RuntimeError("\"Сохранить\" did not take the focus")
        at.wheel(picker(0), -step_that_changes_the_hour())  # a notch up is -1
    return act


def tab_from_time_picker():
    def act():
        if not at.tab_to(picker(0)):
            raise RuntimeError("the time picker did not take the focus")
        at.keys("Tab")
    return act


def step_focused_time_picker():
    def act():
        if not at.tab_to(picker(0)):
            raise RuntimeError("the time picker did not take the focus")
        at.keys("Up" if step_that_changes_the_hour() > 0 else "Down")
    return act


def click_button(name):
    return lambda: at.click(control("push button", name))


def press_button(name):
    def act():
        if not at.grab_focus(control("push button", name)):
            raise RuntimeError(f"{name!r} did not take the focus")
        at.keys("Return")
    return act


def refuse_save_with(field, *typed):
    """Types into the field (all of its text replaced), then presses
    \"Сохранить\" with the keyboard."""
    def act():
        if not at.grab_focus(control("text", field)):
            raise RuntimeError(f"{field!r} did not take the focus")
        at.keys("ctrl+a", *typed)
        press_button("Сохранить")()
    return act


def tab_list():
    return at.find_one(window, [("page tab list", None)])


def wheel_over_tab_bar(notches):
    return lambda: at.wheel(tab_list(), notches)


def keys_from_page(*names):
    """The keys pressed with the focus on a button of the page on view."""
    def act():
        button = [n for n in at.walk(at.find_one(window, PAGE_STACK).acc) if n.role == "push button" and n.showing]
        if not button or not at.grab_focus(button[0]):
            raise RuntimeError("no button of the page on view took the focus")
        at.keys(*names)
    return act


def click_tab(name):
    return lambda: at.click(at.find_one(tab_list().acc, [("page tab", name)]))


# Expectations: each a function returning (ok, what was read).
def current_tab_is(name):
    def expect():
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline and tab_list().name != name:
            time.sleep(0.05)
        return tab_list().name == name, tab_list().name
    return expect


def time_picker_follows_the_computer():
    """Not set by hand (no description) and showing the computer's hour."""
    def expect():
        time.sleep(0.5)
        node = picker(0)
        hours = {time.strftime("%H", time.localtime(time.time() + d)) for d in (-2, 0)}
        shown = node.text() or ""
        return node.description == "" and shown[:2] in hours, {"text": shown, "description": node.description}
    return expect


def time_picker_says_set_by_hand():
    def expect():
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline and "вручную" not in picker(0).description:
            time.sleep(0.05)
        return "вручную" in picker(0).description, picker(0).description
    return expect


def focus_back_on_button(name, timeout=15.0):
    """The button is disabled while the operation runs, then enabled and
    focused again."""
    def expect():
        deadline = time.monotonic() + timeout
        seen_disabled = False
        while time.monotonic() < deadline:
            node = control("push button", name)
            seen_disabled = seen_disabled or not node.enabled
            if seen_disabled and node.enabled and node.focused:
                return True, "focused again"
            time.sleep(0.05)
        node = control("push button", name)
        return False, {"seen disabled": seen_disabled, "enabled": node.enabled, "focused": node.focused}
    return expect


def field_focused_and_selected(field):
    def expect(rec):
        event = rec.wait(lambda e: e[1] == "text" and e[2] == field and e[3] == 1)
        node = control("text", field)
        text = node.text() or ""
        selection = node.acc.queryText().getSelection(0) if node.acc.queryText().getNSelections() else None
        return event is not None and selection == (0, len(text)), {"text": text, "selection": selection}
    return expect


def only_shown_tabs():
    """The tab bar holds the data logger and Wi-Fi pages only, one of them
    current (the tab list is named by it)."""
    shown = ["Регистратор данных", "Wi-Fi"]
    def expect():
        time.sleep(0.3)  # what the keys and wheel did has reached the tree
        tabs = [n.name for n in at.walk(tab_list().acc)[1:] if n.role == "page tab"]
        current = tab_list().name
        return tabs == shown and current in shown, {"tabs": tabs, "current": current}
    return expect

def interval_shows(text):
    return lambda: name_becomes("combo box", text)


def focus_event_on_picker(which):
    def expect(rec):
        wanted = picker(which).name
        event = rec.wait(lambda e: e[1] == "spin button" and e[3] == 1 and e[2] == wanted)
        return event is not None, [e for e in rec.events if e[3] == 1]
    return expect


def focus_event_on(role, name):
    def expect(rec):
        event = rec.wait(lambda e: e[1] == role and e[2] == name and e[3] == 1)
        return event is not None, [e for e in rec.events if e[3] == 1]
    return expect


ROWS = [
    # (what, action, expectation on the tree, or on the focus events)
    ("six wheel notches down over the tab bar stay on the pages shown",
     wheel_over_tab_bar(6), ("tree", only_shown_tabs())),
    ("six wheel notches up over the tab bar stay on the pages shown",
     wheel_over_tab_bar(-6), ("tree", only_shown_tabs())),
    ("Ctrl+Tab six times stays on the pages shown",
     keys_from_page(*["ctrl+Tab"] * 6), ("tree", only_shown_tabs())),
    ("Ctrl+Shift+Tab six times stays on the pages shown",
     keys_from_page(*["ctrl+shift+Tab"] * 6), ("tree", only_shown_tabs())),
    ("Ctrl+PgDn and Ctrl+PgUp three times each stay on the pages shown",
     keys_from_page(*["ctrl+Next"] * 3, *["ctrl+Prior"] * 3), ("tree", only_shown_tabs())),
    ("a click on the data logger tab shows its page again (the rows below work on it)",
     click_tab("Регистратор данных"), ("tree", current_tab_is("Регистратор данных"))),
    ("a wheel notch down over the focused interval list selects the next entry",
     wheel_over_focused_interval(1), ("tree", interval_shows("10 секунд"))),
    ("a wheel notch up over it selects the entry before again",
     wheel_over_focused_interval(-1), ("tree", interval_shows("5 секунд"))),
    ("a wheel notch over the time picker without the focus changes nothing",
     wheel_over_unfocused_time_picker(), ("tree", time_picker_follows_the_computer())),
    ("Tab from the time picker moves the focus to the date picker",
     tab_from_time_picker(), ("focus", focus_event_on_picker(1))),
    ("an arrow key in the focused time picker sets it by hand, and it says so",
     step_focused_time_picker(), ("tree", time_picker_says_set_by_hand())),
    ("\"По умолчанию\" makes it follow the computer's clock again",
     click_button("По умолчанию"), ("tree", time_picker_follows_the_computer())),
    ("after \"Прочитать\" the focus is back on it",
     press_button("Прочитать"), ("tree", focus_back_on_button("Прочитать"))),
    ("a refused save puts the focus in the field at fault, its text selected",
     refuse_save_with("Температура, макс.", "1", "0", "0", "0"),
     ("focus", field_focused_and_selected("Температура, макс."))),
    ("Tab from \"По умолчанию\" moves the focus to \"Прочитать\"",
     tab_from("По умолчанию"), ("focus", focus_event_on("push button", "Прочитать"))),
]



def row_check(act, kind, expect):
    """A row as a check: the action, then its expectation; a "focus" row
    records the focus events the action brings."""
    def check():
        if kind == "focus":
            with at.EventRecorder("object:state-changed:focused") as rec:
                act()
                return expect(rec)
        act()
        return expect()
    return check


at.run_checks("xdotool over AT-SPI", [(what, row_check(act, kind, expect)) for what, act, (kind, expect) in ROWS])
