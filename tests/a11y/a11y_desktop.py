"""Driving the real console as an agent would, on a private X display beside the simulator:
through the accessibility bridge (AT-SPI, what a screen reader reads) and the keyboard. Shared by
the accessibility test and the shift soak; run inside a session bus with an unlocked keyring.
"""
import json
import os
import shutil
import subprocess
import tempfile
import time
import urllib.request

import pyatspi
from gi.repository import GLib


class Alerts:
    """What a screen reader would speak unasked: alert objects of `pid` that become showing, with
    their names and when they arrived (read while waiting; see wait_for)."""
    listening = None

    def __init__(self, pid):
        self.pid = pid
        self.heard = []  # (monotonic time, name)
        pyatspi.Registry.registerEventListener(self._on_event, "object:state-changed:showing")
        Alerts.listening = self

    def _on_event(self, event):
        try:
            if event.detail1 != 1 or event.source.getRole() != pyatspi.ROLE_ALERT:
                return
            if event.source.getApplication().get_process_id() != self.pid:
                return
            self.heard.append((time.monotonic(), event.source.name or ""))
        except Exception:  # the source went away before it was read
            pass

    @staticmethod
    def pump():
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass

    def named(self, text):
        """The times at which an alert holding `text` was heard."""
        self.pump()
        return [at for at, name in self.heard if text in name]


def wait_for(condition, seconds=20.0, step=0.2):
    deadline = time.monotonic() + seconds
    while True:
        if Alerts.listening:
            Alerts.pump()
        try:
            value = condition()
        except Exception:  # a node can vanish while it is read
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            return None
        time.sleep(step)


def control(base, method, path, body=None):
    """A request to the simulator's control endpoint at `base`; its JSON answer."""
    data = json.dumps(body).encode() if body is not None else None
    request = urllib.request.Request(base + "/control" + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=10) as answer:
        return json.loads(answer.read().decode() or "{}")


class Desktop:
    """A private X display with the simulator on host:port and the console beside it."""

    def __init__(self, console, sim, host, port):
        self.base = "http://%s:%d" % (host, port)
        self.home = tempfile.mkdtemp(prefix="norvi-a11y-")
        self.display = None
        self.procs = []
        for n in range(140, 180):
            if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
                self.display = ":%d" % n
                break
        self.xvfb = self.start(["Xvfb", self.display, "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                                "-noreset"])
        wait_for(lambda: os.path.exists("/tmp/.X11-unix/X" + self.display[1:]), 10)
        self.sim = self.start([sim, "--host", host, "--http-port", str(port), "--no-generator",
                               "--pin-wait-ms", "300"])
        wait_for(lambda: control(self.base, "GET", "/state"), 15)
        env = dict(os.environ)
        env.update({"DISPLAY": self.display, "QT_QPA_PLATFORM": "xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                    "HOME": self.home, "XDG_CONFIG_HOME": self.home + "/config"})
        env.pop("QT_QUICK_BACKEND", None)
        self.console_binary = console
        self.console_env = env
        self.console = self.launch_console()

    def launch_console(self):
        """The console started (again) in this desktop, over the same home and keyring."""
        self.console = self.start([self.console_binary], env=self.console_env)
        return self.console

    def start(self, args, env=None):
        proc = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(proc)
        return proc

    def key(self, *keys):
        window = subprocess.run(["xdotool", "search", "--pid", str(self.console.pid), "--onlyvisible",
                                 "--name", "NORVI"], env={**os.environ, "DISPLAY": self.display},
                                capture_output=True, text=True).stdout.split()
        if window:
            subprocess.run(["xdotool", "windowfocus", "--sync", window[0]],
                           env={**os.environ, "DISPLAY": self.display}, capture_output=True)
        subprocess.run(["xdotool", "key", "--delay", "40", *keys], env={**os.environ, "DISPLAY": self.display})

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "20", text], env={**os.environ, "DISPLAY": self.display})

    def shot(self, name):
        """The whole screen into $NORVI_SHOT_DIR/<name>.png, when that is set (to look at a run)."""
        folder = os.environ.get("NORVI_SHOT_DIR")
        if folder and shutil.which("import"):
            subprocess.run(["import", "-window", "root", os.path.join(folder, name + ".png")],
                           env={**os.environ, "DISPLAY": self.display})

    def stop(self):
        for proc in reversed(self.procs):
            proc.terminate()
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()
        shutil.rmtree(self.home, ignore_errors=True)


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def showing(node):
    states = node.getState()
    return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)


def shown(app):
    return [n for n in walk(app) if showing(n)]


def find(app, name, roles=None):
    for node in shown(app):
        if node.name == name and (roles is None or node.getRole() in roles):
            return node
    return None


def find_text(app, text):
    return find(app, text) or next((n for n in shown(app) if text in (n.name or "")), None)


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("press", "Press", "click", "toggle", "Toggle"):
            return action.doAction(i)
    return action.doAction(0)


BUTTON = {pyatspi.ROLE_PUSH_BUTTON}
TEXT = {pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY}
PASSWORD = {pyatspi.ROLE_PASSWORD_TEXT}


def button_starting(app, prefix):
    return next((n for n in shown(app) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                 and (n.name or "").startswith(prefix)), None)


def fill(desktop, app, name, text, roles):
    field = wait_for(lambda: find(app, name, roles), 20)
    if field is None:
        raise RuntimeError("no field named " + name)
    field.queryComponent().grabFocus()
    desktop.key("ctrl+a", "BackSpace")
    desktop.type(text)


def connect(app, status="DISPONIVEL"):
    """Presses "Entrar no ramal ..." and waits until the console shows the agent's `status`."""
    button = wait_for(lambda: button_starting(app, "Entrar no ramal"), 40)
    if button is None:
        raise RuntimeError("no connect screen")
    press(button)
    if wait_for(lambda: find_text(app, status), 40) is None:
        raise RuntimeError("the console never showed " + status)


def sign_in(desktop, app):
    """First run to the console: the configuration, the sign-in and the desk phone."""
    fill(desktop, app, "URL do sistema", desktop.base, TEXT)
    fill(desktop, app, "Chave de API (X-API-Key)", "norvi-demo-key", PASSWORD)
    fill(desktop, app, "Usuario ECCP", "norvi-console", TEXT)
    fill(desktop, app, "Senha ECCP", "eccp-demo", PASSWORD)
    press(find(app, "Validar e continuar", BUTTON))
    fill(desktop, app, "Usuario", "agente.demo", TEXT)
    fill(desktop, app, "Senha", "demo1234", PASSWORD)
    desktop.key("Return")
    connect(app)


# What the agent types in the demo forms' fields, by label; a list takes its next option.
FORM_VALUES = {"Resumo": "Cliente atendido", "Protocolo": "12345", "Data de retorno": "2030-01-15",
               "Valor proposto": "100", "Observacoes": "Sem observacoes"}


def fill_form(desktop, app):
    """Every field of the call's form given a value, as typed by the agent."""
    for node in list(walk(app)):
        role = node.getRole()
        if role == pyatspi.ROLE_COMBO_BOX:
            node.queryComponent().grabFocus()
            desktop.key("Down")
        elif role in TEXT:
            value = FORM_VALUES.get(node.name)  # the name read once: it can change meanwhile
            if value is not None:
                node.queryComponent().grabFocus()
                desktop.key("ctrl+a", "BackSpace")
                desktop.type(value)


def take_pause(desktop, app):
    """The pause button, the coffee break, then the button again: true once the agent is
    available again."""
    pause = wait_for(lambda: button_starting(app, "Pausar"), 8)
    if pause is None:
        return False
    press(pause)
    item = wait_for(lambda: button_starting(app, "Cafe") or find_text(app, "Cafe, Pausa curta"), 8)
    if item is None:
        desktop.key("Escape")
        return False
    press(item)
    if wait_for(lambda: find_text(app, "EM PAUSA"), 10) is None:
        return False
    desktop.key("F6")
    return wait_for(lambda: find_text(app, "DISPONIVEL"), 10) is not None


def find_anywhere(app, name, roles=None):
    """A node by its name, shown or scrolled out of sight."""
    return next((n for n in walk(app) if n.name == name and (roles is None or n.getRole() in roles)), None)


def transfer(desktop, app, extension="1002"):
    """F7 and the extension typed into the transfer dialog."""
    desktop.key("F7")
    field = wait_for(lambda: next((n for n in shown(app) if n.getRole() in TEXT), None), 5)
    if field is None:
        return False
    desktop.type(extension)
    desktop.key("Return")
    return True


def enabled(node):
    return node.getState().contains(pyatspi.STATE_ENABLED)


def open_from_menu(app, tile, campaign="Ativo Renovacao", seconds=15):
    """The console's "Menu", then its `tile` (a campaign asked for on the way is `campaign`): the
    page's "Voltar" button once it shows, or None."""
    menu = wait_for(lambda: find(app, "Menu", BUTTON), seconds)
    if menu is None:
        return None
    press(menu)
    entry = wait_for(lambda: find(app, tile), seconds)
    if entry is None:
        return None
    press(entry)
    back = wait_for(lambda: find(app, "Voltar", BUTTON) or find_text(app, "Qual campanha?"), seconds)
    if back is not None and back.name == "Qual campanha?":
        offered = wait_for(lambda: next((n for n in shown(app) if n.getRole() == pyatspi.ROLE_LIST_ITEM
                                         and campaign in (n.name or "")), None), seconds)
        if offered is None:
            return None
        press(offered)
        back = wait_for(lambda: find(app, "Voltar", BUTTON), seconds)
    return back


def back_to_console(app, seconds=15):
    """"Voltar" on the page shown: true once the console's "Menu" shows again."""
    back = wait_for(lambda: find(app, "Voltar", BUTTON), seconds)
    if back is None:
        return False
    press(back)
    return wait_for(lambda: find(app, "Menu", BUTTON), seconds) is not None


def play_recording(desktop, app, seconds=20):
    """On the history page: the first recording that can be played, its sheet until the player
    says it plays ("Pausar"), then Escape. Empty when it played and the sheet closed, else what
    went wrong."""
    listen = wait_for(lambda: next((n for n in shown(app) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                    and n.name == "Ouvir gravacao" and enabled(n)), None), seconds)
    if listen is None:
        return "no recording to play"
    press(listen)
    playing = wait_for(lambda: find(app, "Pausar", BUTTON), seconds, 0.1)
    problem = "" if playing is not None else "never played"
    if playing is not None:
        time.sleep(1)  # a second of sound through the output
    desktop.key("Escape")
    if wait_for(lambda: find(app, "Pausar", BUTTON) is None and find(app, "Tocar", BUTTON) is None
                and find(app, "Ouvir gravacao", BUTTON) is not None, seconds) is None:
        problem = problem or "sheet still open"
    return problem
