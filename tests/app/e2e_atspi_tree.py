"""The window as a screen reader reads it (run by e2e_atspi.sh with the
real program and a simulated series 24 instrument): what the accessibility
tree says of the window, its tabs, its pages and their controls, and the
events it sends. Each table row is one expectation; a failed row prints
what was read instead."""

import time

import atspi_client as at

TITLE = " ЛИМЕР USB Конфигуратор v.1.0."
TABS = ["Регистратор данных", "Wi-Fi", "Обшие", "Температура", "Влажность", "Давление"]
# A series 24 instrument's tabs before the service hot key: the only ones on
# the bus, the service pages are no tabs at all.
SHOWN_TABS = TABS[:2]

# The push buttons of each page, in the order the tree holds them: each one
# named by its caption.
BUTTONS = {
    "Регистратор данных": ["Очистить память", "По умолчанию", "Прочитать", "Сохранить"],
    "Wi-Fi": ["По умолчанию", "Прочитать", "Сохранить"],
    "Обшие": ["Прочитать", "Записать", "Инициализировать", "Button1"],
    "Температура": ["Чтение", "Запись", "Чтение", "Запись", "По умолчанию", "Прочитать", "Записать"],
    "Влажность": ["Чтение", "Запись", "Чтение", "Запись", "По умолчанию", "Прочитать", "Записать"],
    "Давление": ["Чтение", "Запись", "Чтение", "Запись"],
}

# The captions on each page that are labels of their own.
LABELS = {
    "Регистратор данных": ["Время", "Дата", "мин.", "макс.", "Температура:", "Влажность:", "Интервал записи"],
    "Wi-Fi": ["Имя", "Интервал опроса", "Имя", "Пароль", "IP адрес", "Маска", "Шлюз", "Порт"],
    "Обшие": ["Номер прибора"],
}

app = at.find_application("limer-config")
window = at.window(app, "ЛИМЕР USB Конфигуратор")
tree = at.walk(window)


def of_role(nodes, role):
    return [n for n in nodes if n.role == role]


def tab_list():
    return at.find_one(window, [("page tab list", None)])


def page_tabs():
    return [n for n in at.walk(tab_list().acc)[1:] if n.role == "page tab"]


def pages():
    """Each page's subtree by its tab's caption: the layered pane holds the
    pages in the order of the tabs."""
    pane = at.find_one(window, [("layered pane", None)])
    out = {}
    for i, tab in enumerate(page_tabs()):
        out[tab.name] = at.walk(pane.acc.getChildAtIndex(i))
    return out


def expect_equal(what, read, expected):
    return read == expected, f"{what}: read {read!r}, expected {expected!r}"


def check_window_title():
    return expect_equal("window name", window.name, TITLE)


def check_tab_names():
    return expect_equal("tab names", [t.name for t in page_tabs()], SHOWN_TABS)


def check_current_tab():
    return expect_equal("tab list's name (the current tab)", tab_list().name, TABS[0])


def check_tabs_showing_are_the_shown_pages():
    showing = [t.name for t in page_tabs() if t.showing]
    return expect_equal("showing tabs", showing, SHOWN_TABS)


def tabs_become(expected, timeout=5.0):
    deadline = time.monotonic() + timeout
    read = None
    while time.monotonic() < deadline:
        read = [t.name for t in page_tabs()]
        if read == expected:
            return True, read
        time.sleep(0.05)
    return False, read


def check_hot_key_shows_the_service_pages():
    at.keys("ctrl+alt+s")
    ok, read = tabs_become(TABS)
    showing = [t.name for t in page_tabs() if t.showing]
    return ok and showing == TABS, f"tabs {read!r}, showing {showing!r}"


def check_hot_key_again_takes_them_off():
    at.keys("ctrl+alt+s")
    ok, read = tabs_become(SHOWN_TABS)
    return ok, f"tabs {read!r}"


# The roles a screen reader's user moves between: each needs a name, and
# within its page, what it says (role, name, description) must tell it from
# every other one.
CONTROL_ROLES = {"text", "password text", "spin button", "combo box", "check box", "push button", "list", "table",
                 "page tab"}


def controls(nodes):
    # The entries of a combo box's list are its choices, not controls.
    return [n for n in nodes if n.role in CONTROL_ROLES and not any(
        step.startswith("combo box:") for step in n.path[:-1])]


def check_no_unnamed_control():
    unnamed = [str(n).strip() for n in controls(at.walk(window)) if not n.name.strip()]
    return not unnamed, f"unnamed: {unnamed!r}"


def check_no_ambiguous_control():
    ambiguous = []
    for page, nodes in pages().items():
        said = {}
        for n in controls(nodes):
            said.setdefault((n.role, n.name, n.description), []).append(n)
        ambiguous += [f"{page}: {key!r} x{len(same)}" for key, same in said.items() if len(same) > 1]
    return not ambiguous, f"ambiguous: {ambiguous!r}"


def check_critical_levels_named_by_row_and_column():
    levels = [n.name for n in pages()[TABS[0]] if n.role == "text"]
    return expect_equal("the critical levels' names", levels, [
        "Температура, мин.", "Температура, макс.", "Влажность, мин.", "Влажность, макс."])


def check_pickers_named_by_their_labels():
    pickers = [(n.name, n.labelled_by[:1]) for n in pages()[TABS[0]] if n.role == "spin button"]
    return expect_equal("the pickers' names and labels", pickers, [("Время", ["Время"]), ("Дата", ["Дата"])])


def check_repeated_buttons_say_their_field():
    read = {}
    for page in ("Температура", "Влажность", "Давление"):
        read[page] = [(n.name, n.description) for n in pages()[page]
                      if n.role == "push button" and n.name in ("Чтение", "Запись")]
    expected = [("Чтение", "Смещение"), ("Запись", "Смещение"), ("Чтение", "Усиление"), ("Запись", "Усиление")]
    return expect_equal("the read and write buttons", read, {page: expected for page in read})


def event_log():
    return at.find_one(window, [("table", "Журнал событий")])


def check_event_log_named():
    logs = [str(n).strip() for n in at.walk(window) if n.role == "table"]
    return logs == [str(event_log()).strip()], f"tables: {logs!r}"


def check_new_log_line_is_announced():
    """The newest line's cell becomes selected (and focused): the event a
    screen reader speaks, while the keyboard focus stays on the button."""
    saved = "-> Запись настроек для регистратора данных успешно выполнена"
    button = [n for n in pages()[TABS[0]] if n.role == "push button" and n.name == "Сохранить"][0]
    with at.EventRecorder("object:state-changed:selected", "object:state-changed:focused") as rec:
        at.click(button)
        event = rec.wait(lambda e: e[1] == "table cell" and e[2].endswith(saved) and e[3] == 1, timeout=10)
    still = [n for n in pages()[TABS[0]] if n.role == "push button" and n.name == "Сохранить"][0].focused
    return event is not None and still, {"event": event, "button keeps the focus": still,
                                         "cell events": [e for e in rec.events if e[1] == "table cell"]}


def check_only_the_current_page_is_showing():
    shown = [name for name, nodes in pages().items() if nodes[0].showing]
    return expect_equal("pages showing", shown, [TABS[0]])


def check_buttons_named_by_caption():
    read = {name: [n.name for n in of_role(nodes, "push button")] for name, nodes in pages().items()}
    return expect_equal("push buttons by page", read, BUTTONS)


def check_labels():
    got = pages()
    read = {name: sorted(n.name for n in of_role(got[name], "label")) for name in LABELS}
    return expect_equal("labels by page", read, {k: sorted(v) for k, v in LABELS.items()})


def check_controls_of_the_current_page_are_showing():
    nodes = pages()[TABS[0]]
    hidden = [str(n).strip() for n in nodes[1:] if n.role in ("push button", "check box", "combo box", "text",
                                                              "spin button", "label") and not n.showing]
    return not hidden, f"not showing: {hidden!r}"


def check_event_log_lines_are_read():
    # A one-column table of lines (the stock view that keeps a long log fast):
    # a screen reader reads its cells as it reads a list's items.
    logs = [n for n in at.walk(window) if n.role in ("list", "table") and len(n.path) == 2]
    if len(logs) != 1 or not logs[0].showing:
        return False, f"logs at the window's level: {[str(n) for n in logs]!r}"
    lines = [n.name for n in at.walk(logs[0].acc) if n.role in ("list item", "table cell")]
    found = [line for line in lines if line.endswith("-> Обнаружен подключенный прибор ЛИМЕР 24-й серии")]
    return len(found) == 1, f"lines read: {lines!r}"


def check_focus_event_names_the_button():
    logger = pages()[TABS[0]]
    button = [n for n in logger if n.role == "push button" and n.name == "Сохранить"][0]
    with at.EventRecorder("object:state-changed:focused") as rec:
        if not at.grab_focus(button):
            return False, "the button did not take the focus"
        event = rec.wait(lambda e: e[1] == "push button" and e[2] == "Сохранить" and e[3] == 1)
    return event is not None, f"focus events: {rec.events!r}"


CHECKS = [
    ("the window is named by its title", check_window_title),
    ("the tabs are named by their captions, in order", check_tab_names),
    ("the tab list is named by the current tab", check_current_tab),
    ("the tabs on the bus are exactly the pages shown, all showing", check_tabs_showing_are_the_shown_pages),
    ("only the current page is showing", check_only_the_current_page_is_showing),
    # The rows up to the hot key's second press read all six pages.
    ("the service hot key puts the four service pages on the bus, showing", check_hot_key_shows_the_service_pages),
    ("every push button is named by its caption", check_buttons_named_by_caption),
    ("every label is named by its caption", check_labels),
    ("the current page's controls are showing", check_controls_of_the_current_page_are_showing),
    ("the event log's lines are read, the found line among them", check_event_log_lines_are_read),
    ("focus on a button sends a focus event that names it", check_focus_event_names_the_button),
    ("no control is without a name, on any page", check_no_unnamed_control),
    ("no two controls of a page say the same", check_no_ambiguous_control),
    ("the critical levels are named by their row and column", check_critical_levels_named_by_row_and_column),
    ("the clock pickers are named and labelled by their own labels", check_pickers_named_by_their_labels),
    ("read and write buttons name the field they act on", check_repeated_buttons_say_their_field),
    ("the service hot key again takes the service pages off the bus", check_hot_key_again_takes_them_off),
    ("the event log is named", check_event_log_named),
    ("a new log line is announced by its cell's selection", check_new_log_line_is_announced),
]

at.run_checks("AT-SPI", CHECKS)
