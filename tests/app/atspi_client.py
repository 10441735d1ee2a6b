"""The window as a screen reader sees it: an AT-SPI client (pyatspi) that
finds the program on the accessibility bus, walks its tree, finds controls
by role and name, waits for the events Orca speaks, and drives real X input
(xdotool) at a control's place on the screen, taken from AT-SPI's extents.

Used by the end-to-end scripts beside it; run alone it prints the tree:
    python3 atspi_client.py [APPLICATION-NAME]
"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib


class Node:
    """One accessible object as read at one moment."""

    def __init__(self, acc, path):
        self.acc = acc
        self.path = path  # role:name steps from the window down
        self.role = acc.getRoleName()
        self.name = acc.name or ""
        self.description = acc.description or ""
        states = acc.getState()
        self.showing = states.contains(pyatspi.STATE_SHOWING)
        self.visible = states.contains(pyatspi.STATE_VISIBLE)
        self.enabled = states.contains(pyatspi.STATE_ENABLED)
        self.focused = states.contains(pyatspi.STATE_FOCUSED)
        self.focusable = states.contains(pyatspi.STATE_FOCUSABLE)
        self.selected = states.contains(pyatspi.STATE_SELECTED)
        try:
            self.accessible_id = acc.get_accessible_id() or ""
        except Exception:  # an older bus without the property
            self.accessible_id = ""
        try:
            self.attributes = dict(a.split(":", 1) for a in acc.getAttributes() if ":" in a)
        except Exception:
            self.attributes = {}
        try:
            self.labelled_by = [t.name for r in acc.getRelationSet()
                                if r.getRelationType() == pyatspi.RELATION_LABELLED_BY
                                for t in (r.getTarget(i) for i in range(r.getNTargets()))]
        except Exception:
            self.labelled_by = []

    def text(self):
        try:
            t = self.acc.queryText()
            return t.getText(0, t.characterCount)
        except NotImplementedError:
            return None

    def extents(self):
        """The control's rectangle on the screen: x, y, width, height."""
        e = self.acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return e.x, e.y, e.width, e.height

    def centre(self):
        x, y, w, h = self.extents()
        return x + w // 2, y + h // 2

    def __str__(self):
        flags = "".join(f for f, on in (("S", self.showing), ("V", self.visible), ("E", self.enabled),
                                        ("F", self.focused), ("f", self.focusable), ("s", self.selected)) if on)
        extra = ""
        if self.description:
            extra += f" description={self.description!r}"
        if self.accessible_id:
            extra += f" id={self.accessible_id!r}"
        if self.labelled_by:
            extra += f" labelled-by={self.labelled_by!r}"
        return f"{'  ' * (len(self.path) - 1)}{self.role}: {self.name!r} [{flags}]{extra}"


def find_application(name, timeout=20.0):
    """The program's accessible application, once it is on the bus."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    raise LookupError(f"no application {name!r} on the accessibility bus")


def walk(root):
    """Every accessible object under root (root included), depth first."""
    out = []

    def visit(acc, path):
        node = Node(acc, path)
        out.append(node)
        for i in range(acc.childCount):
            child = acc.getChildAtIndex(i)
            if child is not None:
                visit(child, path + [f"{child.getRoleName()}:{child.name or ''}"])

    visit(root, [f"{root.getRoleName()}:{root.name or ''}"])
    return out


def window(app, title_part):
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        if w is not None and title_part in (w.name or ""):
            return w
    raise LookupError(f"no window whose title holds {title_part!r}")


def find(root, locator):
    """The nodes a locator names. A locator is a list of steps, each a
    (role, name) pair (name None: any), matched in order down the tree, each
    step at any depth below the one before it."""
    found = []

    def match(acc, step):
        role, name = step
        return acc.getRoleName() == role and (name is None or (acc.name or "") == name)

    def descend(acc, steps):
        for i in range(acc.childCount):
            child = acc.getChildAtIndex(i)
            if child is None:
                continue
            if match(child, steps[0]):
                if len(steps) == 1:
                    found.append(Node(child, [f"{child.getRoleName()}:{child.name or ''}"]))
                else:
                    descend(child, steps[1:])
            descend(child, steps)

    descend(root, list(locator))
    unique = []
    for n in found:
        if all(n.acc != u.acc for u in unique):
            unique.append(n)
    return unique


def find_one(root, locator):
    nodes = find(root, locator)
    if len(nodes) != 1:
        raise LookupError(f"{locator!r} names {len(nodes)} controls, not one")
    return nodes[0]


class EventRecorder:
    """Records the AT-SPI events of the given types while it is open; wait()
    runs the event loop until one matches or the time is up."""

    def __init__(self, *event_types):
        self.types = event_types
        self.events = []
        self._want = None
        self._loop = None

    def __enter__(self):
        for t in self.types:
            pyatspi.Registry.registerEventListener(self._on_event, t)
        return self

    def __exit__(self, *exc):
        for t in self.types:
            pyatspi.Registry.deregisterEventListener(self._on_event, t)

    def _on_event(self, event):
        try:
            record = (event.type, event.source.getRoleName() if event.source else "",
                      (event.source.name or "") if event.source else "", event.detail1, event.any_data)
        except Exception:
            record = (event.type, "", "", event.detail1, None)
        self.events.append(record)
        if self._want and self._want(record) and self._loop:
            self._loop.quit()

    def wait(self, predicate, timeout=5.0):
        """The first recorded event (type, role, name, detail1, data) for
        which predicate holds, or None after timeout seconds."""
        for r in self.events:
            if predicate(r):
                return r
        self._want = predicate
        self._loop = GLib.MainLoop()
        GLib.timeout_add(int(timeout * 1000), self._loop.quit)
        self._loop.run()
        self._loop = None
        for r in self.events:
            if predicate(r):
                return r
        return None

    def pump(self, seconds=0.3):
        """Lets the events of the last moment arrive."""
        loop = GLib.MainLoop()
        GLib.timeout_add(int(seconds * 1000), loop.quit)
        loop.run()


# ---- Real input at a control's place ---------------------------------------


def xdotool(*args):
    subprocess.run(["xdotool", *[str(a) for a in args]], check=True)


def wheel(node, notches):
    """Turns the mouse wheel over the control's centre: positive notches
    towards the operator (down), negative away (up), as X buttons 5 and 4."""
    x, y = node.centre()
    xdotool("mousemove", x, y)
    button = 5 if notches > 0 else 4
    for _ in range(abs(notches)):
        xdotool("click", button)


def click(node, button=1):
    x, y = node.centre()
    xdotool("mousemove", x, y, "click", button)


def keys(*names):
    """Key presses as the X server delivers them to the focused window."""
    xdotool("key", "--delay", 50, *names)


def grab_focus(node):
    """Keyboard focus to the control through AT-SPI, as a screen reader's
    'move focus here' does; True when the control reports it has it."""
    node.acc.queryComponent().grabFocus()
    deadline = time.monotonic() + 3
    while time.monotonic() < deadline:
        if node.acc.getState().contains(pyatspi.STATE_FOCUSED):
            return True
        time.sleep(0.05)
    return False


def tab_to(node, limit=60):
    """Keyboard focus to the control with the Tab key, as an operator moves
    it (for controls whose focus AT-SPI cannot set, such as a combo box);
    True when the control reports it has the focus."""
    for _ in range(limit):
        if node.acc.getState().contains(pyatspi.STATE_FOCUSED):
            return True
        keys("Tab")
        time.sleep(0.05)
    return node.acc.getState().contains(pyatspi.STATE_FOCUSED)


# ---- A table of checks ------------------------------------------------------


def run_checks(summary, checks):
    """Runs each (what, check) row, where check() returns (holds, what was
    read); a check that raises fails its row. Prints a line a row, what was
    read under a failed one, and the count; exits 1 when any failed."""
    failed = 0
    for what, check in checks:
        try:
            ok, read = check()
        except Exception as e:  # a lookup that fails is a failed row
            ok, read = False, f"{type(e).__name__}: {e}"
        print(("ok    " if ok else "FAIL  ") + what)
        if not ok:
            print(f"      read: {read if isinstance(read, str) else repr(read)}")
            failed += 1
    print(f"{summary}: {len(checks) - failed} of {len(checks)} expectations hold")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    app = find_application(sys.argv[1] if len(sys.argv) > 1 else "limer-config")
    for n in walk(app):
        print(n)
