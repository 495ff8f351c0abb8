#!/usr/bin/python3
"""The running app as a screen reader sees it, through the accessibility tree (AT-SPI).

Starts the app with Qt's accessibility bridge on, under its own D-Bus session and Xvfb, and walks
the tree: fields are named by their labels and the Press action does what a click does.

The home shell needs the local backend. The app's base URL is compiled in (config/dev.json, a
fixed loopback port), so the test runs everything inside a private network namespace
(`unshare --net`): the server listens on the configured port there without clashing with a
server another program runs on this machine.

Text is typed as a keyboard would (xdotool): Qt Quick fields offer no editable-text interface.

Exit status 77 (ctest: skipped) only when the AT-SPI bus cannot start.

usage: tst_accessibility_tree.py --app BIN --server BIN --settings config/dev.json
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

SKIPPED = 77
EMAIL = "reader@example.com"
PASSWORD = "correct horse battery"


def log(text):
    print(text, flush=True)


# --- Stage 1 and 2: a private network, then a D-Bus session and a display -------------------

def enter_private_network(args):
    """Re-runs this script in a new network namespace with loopback up."""
    flags = ["--net"] if os.geteuid() == 0 else ["--net", "--map-root-user"]
    argv = ["unshare", *flags, sys.executable, os.path.abspath(__file__), "--stage", "network",
            *forwarded(args)]
    probe = subprocess.run(["unshare", *flags, "true"], capture_output=True, text=True)
    if probe.returncode != 0:
        log("FAIL: cannot make a private network namespace for the local backend "
            f"(unshare: {probe.stderr.strip()})")
        return 1
    return subprocess.run(argv).returncode


def enter_session(args):
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    for tool in ("dbus-run-session", "xvfb-run"):
        if not shutil.which(tool):
            log(f"SKIP: {tool} is missing, so the AT-SPI bus cannot start")
            return SKIPPED
    argv = ["dbus-run-session", "--", "xvfb-run", "-a", "-s", "-screen 0 1280x800x24",
            sys.executable, os.path.abspath(__file__), "--stage", "tree", *forwarded(args)]
    return subprocess.run(argv).returncode


def forwarded(args):
    return ["--app", args.app, "--server", args.server, "--settings", args.settings]


def accessibility_bus_up():
    """True when the session's AT-SPI bus answers (it is started on demand by D-Bus)."""
    try:
        reply = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], capture_output=True, text=True, timeout=20)
    except (OSError, subprocess.TimeoutExpired) as e:
        return False, str(e)
    return reply.returncode == 0, reply.stderr.strip()


# --- The local backend ----------------------------------------------------------------------

class Backend:
    def __init__(self, server_bin, settings):
        self.base = settings["baseUrl"].rstrip("/")
        self.key = settings["publishableKey"]
        port = urllib.parse.urlparse(self.base).port
        self.data = tempfile.mkdtemp(prefix="corvane-a11y-")
        self.proc = subprocess.Popen(
            [server_bin, "--port", str(port), "--data", self.data, "--no-confirm-email"],
            env={**os.environ, "CORVANE_PUBLISHABLE_KEY": self.key},
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise RuntimeError("corvane-server stopped: " + self.proc.stderr.read())
            try:
                urllib.request.urlopen(self.base + "/health", timeout=2)
                return
            except OSError:
                time.sleep(0.2)
        raise RuntimeError("corvane-server did not answer within 60 s")

    def call(self, method, path, body, token=None):
        req = urllib.request.Request(self.base + path, method=method,
                                     data=json.dumps(body).encode())
        req.add_header("apikey", self.key)
        req.add_header("Content-Type", "application/json")
        req.add_header("Authorization", "Bearer " + (token or self.key))
        with urllib.request.urlopen(req, timeout=30) as reply:
            text = reply.read()
        return json.loads(text) if text else None

    def onboarded_user(self, email, password):
        session = self.call("POST", "/auth/v1/signup", {"email": email, "password": password})
        user_id = session["user"]["id"]
        self.call("PATCH", "/rest/v1/profiles?id=eq." + user_id,
                  {"display_name": "Rhea Reader", "onboarded_at": "2026-01-01T00:00:00Z"},
                  token=session["access_token"])

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)
        shutil.rmtree(self.data, ignore_errors=True)


# --- The tree -------------------------------------------------------------------------------

class Tree:
    def __init__(self, pyatspi, pid):
        self.at = pyatspi
        self.pid = pid
        self.app = None

    def find_app(self, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            desktop = self.at.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                child = desktop.getChildAtIndex(i)
                try:
                    if child is not None and child.get_process_id() == self.pid:
                        self.app = child
                        return
                except Exception:
                    pass
            time.sleep(0.5)
        raise AssertionError("the app did not appear in the accessibility tree")

    def showing(self, node):
        try:
            states = node.getState()
            return states.contains(self.at.STATE_SHOWING) or states.contains(self.at.STATE_VISIBLE)
        except Exception:
            return False

    def walk(self, node=None, depth=0):
        node = node or self.app
        if depth > 80:
            return
        try:
            count = node.childCount
        except Exception:
            return
        for i in range(count):
            try:
                child = node.getChildAtIndex(i)
            except Exception:
                continue
            if child is None or not self.showing(child):
                continue
            yield child
            yield from self.walk(child, depth + 1)

    def all(self, role=None, name=None):
        # Without an event loop the cached tree goes stale: read it afresh each time.
        self.app.clear_cache()
        found = []
        for node in self.walk():
            try:
                if role is not None and node.getRole() not in role:
                    continue
                if name is not None and node.name != name:
                    continue
            except Exception:
                continue
            found.append(node)
        return found

    def wait(self, what, timeout=60, **query):
        deadline = time.monotonic() + timeout
        while True:
            found = self.all(**query)
            if found:
                return found[0]
            if time.monotonic() > deadline:
                raise AssertionError(f"{what}: not in the tree after {timeout} s; showing: "
                                     + self.describe())
            time.sleep(0.3)

    def until(self, what, condition, timeout=60):
        deadline = time.monotonic() + timeout
        while True:
            try:
                if condition():
                    return
            except (AssertionError, Exception):
                pass
            if time.monotonic() > deadline:
                raise AssertionError(f"{what}: not reached after {timeout} s")
            time.sleep(0.3)

    def describe(self):
        names = []
        for node in self.walk():
            try:
                if node.name:
                    names.append(f"{node.getRoleName()} '{node.name}'")
            except Exception:
                pass
        return ", ".join(names)

    def press(self, node):
        action = node.queryAction()
        for i in range(action.nActions):
            if action.getName(i).lower() == "press":
                try:
                    action.doAction(i)
                except Exception as e:
                    # A slow page (a loaded machine) can outlast the bus's reply time; what
                    # the press did is checked afterwards either way.
                    if "Did not receive a reply" not in str(e):
                        raise
                return
        raise AssertionError(f"'{node.name}' has no Press action")


# --- Stage 3: the checks --------------------------------------------------------------------

def run_checks(args):
    up, why = accessibility_bus_up()
    if not up:
        log(f"SKIP: the AT-SPI bus could not start ({why})")
        return SKIPPED
    try:
        import pyatspi
    except ImportError as e:
        log(f"SKIP: python3-pyatspi is missing ({e}), so the AT-SPI bus cannot be read")
        return SKIPPED

    with open(args.settings) as f:
        settings = json.load(f)
    backend = Backend(args.server, settings)
    app = None
    try:
        backend.onboarded_user(EMAIL, PASSWORD)
        env = {**os.environ, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb",
               "QT_ACCESSIBILITY": "1"}
        app = subprocess.Popen([args.app], env=env)
        tree = Tree(pyatspi, app.pid)
        tree.find_app(timeout=120)
        failures = []
        for check in CHECKS:
            log(f"- {check.__doc__}")
            try:
                check(tree, pyatspi)
                log("  ok")
            except AssertionError as e:
                log(f"  FAIL: {e}")
                failures.append(check.__name__)
                if check in STOP_ON_FAILURE:
                    break
        if app.poll() is not None:
            failures.append(f"the app exited with status {app.returncode}")
        if failures:
            log("FAILED: " + ", ".join(failures))
            return 1
        log("all checks passed")
        return 0
    finally:
        if app and app.poll() is None:
            app.terminate()
            try:
                app.wait(20)
            except subprocess.TimeoutExpired:
                app.kill()
        backend.stop()


def roles(at, *names):
    return {getattr(at, "ROLE_" + n) for n in names}


def field(tree, at, name):
    return tree.wait(f"the field '{name}'", role=roles(at, "TEXT", "ENTRY", "PASSWORD_TEXT"),
                     name=name)


def button(tree, at, name, timeout=60):
    return tree.wait(f"the button '{name}'", timeout=timeout,
                     role=roles(at, "PUSH_BUTTON", "TOGGLE_BUTTON", "CHECK_BOX",
                                "LINK", "MENU_ITEM", "RADIO_BUTTON"),
                     name=name)


def page(tree, at, title, timeout=60):
    """A page, found by its title (a page is named by it) or its heading."""
    return tree.wait(f"the page '{title}'", timeout=timeout,
                     role=roles(at, "PAGE_TAB", "HEADING", "LABEL", "STATIC"), name=title)


def go_back(tree, at, leaving):
    tree.press(button(tree, at, "Back"))
    deadline = time.monotonic() + 30
    while tree.all(name=leaving) and time.monotonic() < deadline:
        time.sleep(0.3)


def check_sign_in_fields(tree, at):
    """The sign-in page's e-mail and password fields are named by their labels"""
    field(tree, at, "Email")
    field(tree, at, "Password")


def check_create_account(tree, at):
    """Press on "Create an account" opens the registration page"""
    tree.press(button(tree, at, "Create an account"))
    page(tree, at, "Create your account")
    for name in ("Email", "Password"):
        field(tree, at, name)
    go_back(tree, at, "Create your account")
    page(tree, at, "Sign in")


def check_forgot_password(tree, at):
    """Press on "Forgot password?" opens the recovery page"""
    tree.press(button(tree, at, "Forgot password?"))
    page(tree, at, "Reset your password")
    go_back(tree, at, "Reset your password")
    page(tree, at, "Sign in")


def type_into(tree, at, name, text):
    """Focuses the named field through its SetFocus action and types, as a screen reader user."""
    node = field(tree, at, name)
    action = node.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    assert "setfocus" in names, f"'{name}' cannot take the focus: {names}"
    action.doAction(names.index("setfocus"))
    tree.until(f"'{name}' focused",
               lambda: field(tree, at, name).getState().contains(at.STATE_FOCUSED))
    # Keys as the X server gets them from a keyboard (the registry's own key synthesis cannot
    # type every character).
    subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)
    tree.until(f"'{name}' typed into",
               lambda: len(field(tree, at, name).queryText().getText(0, -1)) == len(text))


def check_sign_in(tree, at):
    """Typing into the named fields and Press on "Sign in" signs in"""
    for name, text in (("Email", EMAIL), ("Password", PASSWORD)):
        type_into(tree, at, name, text)
    tree.press(button(tree, at, "Sign in"))
    tab(tree, at, "Home")


TABS = ("Home", "Questions", "Mock exams", "Revision", "Me")


def tab(tree, at, name):
    """A tab of the home shell (a page is a page tab too, but not a selectable one)."""
    deadline = time.monotonic() + 60
    while True:
        for node in tree.all(role=roles(at, "PAGE_TAB"), name=name):
            if node.getState().contains(at.STATE_SELECTABLE):
                return node
        if time.monotonic() > deadline:
            raise AssertionError(f"the tab '{name}': not in the tree; showing: " + tree.describe())
        time.sleep(0.3)


def selected(tree, at, node):
    node.clear_cache()
    return node.getState().contains(at.STATE_SELECTED)


def check_tabs(tree, at):
    """Press on each tab of the home shell selects it"""
    for name in TABS:
        tab(tree, at, name)
    for name in (*TABS[1:], TABS[0]):
        tree.press(tab(tree, at, name))
        tree.until(f"the tab '{name}' selected", lambda: selected(tree, at, tab(tree, at, name)))
        others = [n for n in TABS if n != name and selected(tree, at, tab(tree, at, n))]
        assert not others, f"after '{name}' these tabs are selected too: {others}"
    button(tree, at, "Quick 20, Twenty questions from across the syllabus")


def check_cards(tree, at):
    """Press on an action card opens its page; its calendar's days and buttons take Press too"""
    tree.press(tab(tree, at, "Me"))
    tree.press(button(tree, at, "Profile and goals"))
    tree.press(button(tree, at, "Choose date"))
    button(tree, at, "OK")
    days = [n for n in tree.all(role=roles(at, "PUSH_BUTTON")) if n.name[:1].isdigit()
            and " 20" in n.name]
    assert days, "the calendar's days have no names"
    tree.press(button(tree, at, "Next month"))
    tree.press(button(tree, at, "Cancel"))
    tree.until("the calendar closed", lambda: not tree.all(name="OK"))
    go_back(tree, at, "Choose date")
    button(tree, at, "Profile and goals")


CHECKS = [check_sign_in_fields, check_create_account, check_forgot_password, check_sign_in,
          check_tabs, check_cards]
# Later checks need the state an earlier one reaches.
STOP_ON_FAILURE = {check_sign_in}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--stage", default="start", choices=["start", "network", "tree"])
    parser.add_argument("--app", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--settings", required=True)
    args = parser.parse_args()
    if args.stage == "start":
        return enter_private_network(args)
    if args.stage == "network":
        return enter_session(args)
    return run_checks(args)


if __name__ == "__main__":
    sys.exit(main())
