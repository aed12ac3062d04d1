#!/usr/bin/python3
"""An agent's whole day on the real console beside the real simulator, by the keyboard alone with
the pointer parked outside the window, as a screen reader's user works: sign in, a call heard as
it arrives, its form filled and saved, a callback scheduled, the call transferred, a pause taken
and ended, a recording played from the history, and the sign-out. The accessibility bridge is
only read (what has the focus, names, alerts); every step is a key press or typed text. Run
inside a session bus with an unlocked keyring (tests/run_with_keyring.sh).
"""
import argparse
import os
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import a11y_desktop  # noqa: E402
from a11y_desktop import Alerts, find_text, wait_for  # noqa: E402

HOST = "127.0.0.150"
PORT = 18750
AGENT = "9001"
CALLER = "Marta Keyboard"
CALLER_PHONE = "11955550123"
# What the agent types in the form's fields, by label.
FORM_VALUES = {"Data de retorno": "2030-01-15", "Valor proposto": "100", "Observacoes": "Cliente pede retorno"}
TEXT = {pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY}
FORM_STOPS = TEXT | {pyatspi.ROLE_COMBO_BOX}

failures = []
started = time.monotonic()


def check(condition, what):
    print("%5.1f s %s" % (time.monotonic() - started, ("ok     " if condition else "FAILED ") + what), flush=True)
    if not condition:
        failures.append(what)
    return condition


class Focus:
    """The control that has the keyboard's focus in `pid`, as the bridge tells a screen reader."""

    def __init__(self, pid):
        self.pid = pid
        self.node = None
        self.moves = 0
        self.at = None  # when it last moved
        pyatspi.Registry.registerEventListener(self._on_event, "object:state-changed:focused")

    def _on_event(self, event):
        try:
            if event.detail1 != 1 or event.source.getApplication().get_process_id() != self.pid:
                return
            self.node = event.source
            self.moves += 1
            self.at = time.monotonic()
        except Exception:  # the source went away before it was read
            pass

    def now(self):
        Alerts.pump()
        return self.node

    def name(self):
        node = self.now()
        try:
            return node.name if node is not None else None
        except Exception:
            return None

    def role(self):
        node = self.now()
        try:
            return node.getRole() if node is not None else None
        except Exception:
            return None

    def described(self):
        node = self.now()
        try:
            return "%s %r" % (node.getRoleName(), node.name) if node is not None else "nothing"
        except Exception:
            return "(gone)"


class Keyboard:
    """Key presses and typing into the console's window; nothing else reaches it."""

    def __init__(self, desktop):
        self.env = {**os.environ, "DISPLAY": desktop.display}
        self.desktop = desktop
        self.window = None

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True).stdout

    def find_window(self):
        found = self.xdotool("search", "--pid", str(self.desktop.console.pid), "--onlyvisible",
                             "--name", "NORVI").split()
        self.window = found[0] if found else None
        return self.window

    def geometry(self):
        """(x, y, width, height) of the console's window."""
        values = {}
        for line in self.xdotool("getwindowgeometry", "--shell", self.window).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value) if value.isdigit() else value
        return values.get("X", 0), values.get("Y", 0), values.get("WIDTH", 0), values.get("HEIGHT", 0)

    def pointer(self):
        values = dict(line.split("=", 1) for line in self.xdotool("getmouselocation", "--shell").splitlines())
        return int(values.get("X", -1)), int(values.get("Y", -1))

    def key(self, *keys):
        self.xdotool("windowfocus", "--sync", self.window)
        self.xdotool("key", "--delay", "30", *keys)

    def type(self, text):
        self.xdotool("windowfocus", "--sync", self.window)
        self.xdotool("type", "--delay", "15", text)

    def replace(self, text):
        """The focused field's text replaced by `text` (a field can come with a start, "https://")."""
        self.key("ctrl+a", "BackSpace")
        self.type(text)


def in_dialog(node):
    while node is not None:
        if node.getRole() == pyatspi.ROLE_DIALOG:
            return True
        node = node.parent
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--console", required=True)
    parser.add_argument("--sim", required=True)
    args = parser.parse_args()

    desktop = a11y_desktop.Desktop(args.console, args.sim, HOST, PORT)

    def control(method, path, body=None):
        return a11y_desktop.control(desktop.base, method, path, body)

    try:
        app = wait_for(lambda: a11y_desktop.application(desktop.console.pid), 30)
        if not check(app is not None, "the console is on the accessibility bus"):
            return 1
        focus = Focus(desktop.console.pid)
        alerts = Alerts(desktop.console.pid)
        keys = Keyboard(desktop)
        if not check(wait_for(keys.find_window, 30) is not None, "the console's window shown"):
            return 1

        # The pointer away from the window for the whole day: below and right of it.
        x, y, width, height = keys.geometry()
        parked = (min(x + width + 20, 1023), min(y + height + 20, 767))
        keys.xdotool("mousemove", str(parked[0]), str(parked[1]))
        check(not (x <= parked[0] < x + width and y <= parked[1] < y + height),
              "the pointer parked outside the window at %s (window %s)" % (parked, (x, y, width, height)))

        def tab_to(wanted, what, presses=30, back=False):
            """Tab (Shift+Tab) until the focus is on a control `wanted` accepts: its node, or None
            when it was never reached or the focus stopped moving (a trap)."""
            seen = []
            for _ in range(presses):
                moves = focus.moves
                keys.key("shift+Tab" if back else "Tab")
                if wait_for(lambda: focus.moves != moves, 3, 0.02) is None:
                    check(False, "%s: Tab moves the focus on from %s (after %s)" % (what, focus.described(), seen))
                    return None
                node = focus.now()
                seen.append(focus.described())
                try:
                    if wanted(node):
                        return node
                except Exception:
                    pass
            check(False, "%s reached by Tab: went %s" % (what, seen))
            return None

        def named(name):
            return lambda node: node.name == name

        def starting(prefix):
            return lambda node: (node.name or "").startswith(prefix)

        def focused_on(wanted, seconds=15):
            return wait_for(lambda: focus.now() is not None and wanted(focus.now()), seconds, 0.05) is not None

        # First run: the configuration starts in its first field.
        check(focused_on(named("URL do sistema"), 30), "the configuration starts in \"URL do sistema\" (%s)"
              % focus.described())
        keys.replace(desktop.base)
        for name, text in (("Chave de API (X-API-Key)", "norvi-demo-key"), ("Usuario ECCP", "norvi-console"),
                           ("Senha ECCP", "eccp-demo")):
            if tab_to(named(name), name):
                keys.replace(text)
        if tab_to(named("Validar e continuar"), "\"Validar e continuar\""):
            keys.key("Return")

        # Sign in: the first empty field, the password, Enter.
        check(focused_on(named("Usuario"), 30), "the login starts in \"Usuario\" (%s)" % focus.described())
        keys.replace("agente.demo")
        if tab_to(named("Senha"), "\"Senha\""):
            keys.replace("demo1234")
            keys.key("Return")

        # Connect on the desk phone: its main action has the focus; Enter acts on it.
        if check(focused_on(starting("Entrar no ramal"), 30), "the connect screen starts on \"Entrar no ramal\" (%s)"
                 % focus.described()) or tab_to(starting("Entrar no ramal"), "\"Entrar no ramal\""):
            keys.key("Return")
        if not check(wait_for(lambda: find_text(app, "DISPONIVEL"), 40) is not None, "the console shows DISPONIVEL"):
            return 1
        print("signed in after %.1f s" % (time.monotonic() - started), flush=True)

        def agent_state():
            return next((a for a in control("GET", "/state").get("data", {}).get("agents", [])
                         if a.get("agent") == AGENT), {})

        # A call pops the console: it is heard at once with the caller's name, and the keyboard is
        # on the call panel's first line.
        call = control("POST", "/ring", {"agent": AGENT, "contact_name": CALLER, "phone": CALLER_PHONE,
                                         "duration_ms": 120000})["data"]
        # The pop: the caller's name shown, or the keyboard moved to it if that was told first.
        popped = wait_for(lambda: find_text(app, CALLER) and time.monotonic(), 20, 0.02)
        if not check(popped is not None, "the call shown"):
            return 1
        if CALLER in (focus.name() or ""):
            popped = min(popped, focus.at)
        said = wait_for(lambda: alerts.named("Nova chamada: " + CALLER), 3, 0.02) or []
        check(len(said) == 1 and said[0] - popped < 1.0,
              "the new call heard as an alert with the caller's name within 1 s of the pop: %s"
              % [(round(at - popped, 2), text) for at, text in alerts.heard])
        check(focused_on(lambda node: node.name == "Nome: %s. Copiar" % CALLER, 5),
              "the keyboard on the call panel's first line (%s)" % focus.described())

        # The form, field after field by Tab: a list takes its next option, a text what the agent
        # types; then "Salvar tabulacao" with Enter.
        typed = {}
        saved = None
        for _ in range(20):
            node = tab_to(lambda n: n.getRole() in FORM_STOPS or n.name == "Salvar tabulacao", "the form's next field")
            if node is None:
                break
            if node.name == "Salvar tabulacao":
                saved = node
                break
            if node.getRole() == pyatspi.ROLE_COMBO_BOX:
                keys.key("Down")
                typed[node.name] = None
            elif node.name in FORM_VALUES:
                keys.type(FORM_VALUES[node.name])
                typed[node.name] = FORM_VALUES[node.name]
        check(set(typed) == {"Resultado", "Data de retorno", "Valor proposto", "Observacoes"},
              "every field of the form reached by Tab: %s" % sorted(typed))
        if check(saved is not None, "\"Salvar tabulacao\" reached by Tab"):
            keys.key("Return")
        form = wait_for(lambda: next((d["form"] for d in control("GET", "/dispositions")["data"]
                                      if d["call_id"] == call["call_id"]), None), 15)
        check(form is not None and all(v is None or v in form.values() for v in typed.values())
              and form.get("221"), "the form saved with what was typed: %s" % form)

        # A callback for this customer: "Agendar" in the title bar, the page starts on its phone
        # (the caller's), Tab to "Agendar" and Enter.
        if tab_to(named("Agendar"), "\"Agendar\" in the title bar", back=True):
            keys.key("Return")
            check(focused_on(named("Telefone"), 15), "the schedule page starts in \"Telefone\" (%s)"
                  % focus.described())
            if tab_to(lambda n: n.name == "Agendar" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON,
                      "the page's \"Agendar\""):
                keys.key("Return")
        callbacks = wait_for(lambda: control("GET", "/collections/callbacks")["data"], 15)
        check(callbacks and callbacks[-1].get("phone") == CALLER_PHONE
              and callbacks[-1].get("call_id") == call["call_id"], "the callback scheduled: %s" % callbacks)
        check(wait_for(lambda: find_text(app, "EM CHAMADA"), 15) is not None, "back on the console with the call")

        # The transfer: F7, the extension typed, Enter.
        keys.key("F7")
        if check(focused_on(lambda n: n.getRole() in TEXT, 10), "the transfer dialog starts in its field (%s)"
                 % focus.described()):
            keys.type("1002")
            keys.key("Return")
        gone = wait_for(lambda: next((c for c in control("GET", "/calls")["data"] if c["call_id"] == call["call_id"]
                                      and c.get("end_reason")), None), 15)
        check(gone is not None and gone.get("end_reason") == "transferred", "the call transferred: %s" % gone)
        check(wait_for(lambda: find_text(app, "DISPONIVEL"), 15) is not None, "available after the transfer")

        # A pause: F6, Tab from the search to the breaks, Enter on the first; F6 again ends it. Each
        # status is heard.
        asked_at = time.monotonic()
        keys.key("F6")
        if check(focused_on(lambda n: n.getRole() in TEXT, 10), "the break picker starts in its search (%s)"
                 % focus.described()):
            if tab_to(lambda n: n.getRole() == pyatspi.ROLE_LIST_ITEM, "a break"):
                keys.key("Return")
        check(wait_for(lambda: find_text(app, "EM PAUSA"), 15) is not None and agent_state().get("pause_type"),
              "paused on the call center")
        check(wait_for(lambda: [at for at in alerts.named("EM PAUSA") if at > asked_at], 5), "the pause heard")
        asked_at = time.monotonic()
        keys.key("F6")
        check(wait_for(lambda: find_text(app, "DISPONIVEL"), 15) is not None
              and wait_for(lambda: agent_state().get("pause_type") is None, 10),
              "the pause ended on the call center")
        check(wait_for(lambda: [at for at in alerts.named("DISPONIVEL") if at > asked_at], 5),
              "the end of the pause heard")

        # The history from the menu, a recording played, then back with Escape.
        if tab_to(named("Menu"), "\"Menu\"", back=True):
            keys.key("Return")
            wait_for(lambda: find_text(app, "Histórico"), 10)
            check(focused_on(lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and in_dialog(n), 5),
                  "the menu starts on its first tile (%s)" % focus.described())
            if tab_to(named("Histórico"), "the menu's \"Histórico\""):
                keys.key("Return")
        check(focused_on(named("Filtrar por telefone"), 15), "the history starts in its filter (%s)"
              % focus.described())
        listen = None
        # The list is one stop; a row's buttons follow it on Tab, so the rows are walked with Down
        # until one has a recording to play.
        if tab_to(lambda n: n.getRole() == pyatspi.ROLE_LIST_ITEM, "the history's rows") is not None:
            for _ in range(20):
                row = focus.now()
                for _ in range(3):
                    node = tab_to(lambda n: True, "the row's next control", presses=1)
                    if node is None or node.getRole() != pyatspi.ROLE_PUSH_BUTTON or node.name in ("Voltar",
                                                                                                   "Atualizar"):
                        break
                    if node.name == "Ouvir gravacao":
                        listen = node
                        break
                if listen is not None:
                    break
                tab_to(lambda n: n.getRole() == pyatspi.ROLE_LIST_ITEM, "the row again by Shift+Tab", presses=5,
                       back=True)
                moves = focus.moves
                keys.key("Down")
                if wait_for(lambda: focus.moves != moves, 3, 0.02) is None or focus.now() == row:
                    break
        check(listen is not None, "a recording's \"Ouvir gravacao\" reached from its row (%s)" % focus.described())
        if listen is not None:
            keys.key("Return")
            check(focused_on(named("Pausar"), 20), "the player starts on its \"Pausar\" as it plays (%s)"
                  % focus.described())
            if focus.name() == "Pausar" or tab_to(named("Pausar"), "the player's \"Pausar\""):
                keys.key("Return")
                check(focused_on(named("Tocar"), 10), "the recording paused from the keyboard (%s)"
                      % focus.described())
            keys.key("Escape")
            check(wait_for(lambda: find_text(app, "Tocar") is None, 10) is not None, "the player closed by Escape")
        keys.key("Escape")
        check(wait_for(lambda: find_text(app, "DISPONIVEL"), 15) is not None, "back on the console by Escape")

        # The sign-out: "Encerrar", and "Encerrar" again in its question.
        if tab_to(named("Encerrar"), "\"Encerrar\""):
            keys.key("Return")
            asked = wait_for(lambda: find_text(app, "Deslogar o agente do callcenter e sair?"), 10)
            if check(asked is not None, "the sign-out asked"):
                if not check(focused_on(lambda n: n.name == "Encerrar" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                        and in_dialog(n), 5), "the question starts on its \"Encerrar\" (%s)"
                             % focus.described()):
                    tab_to(lambda n: n.name == "Encerrar" and in_dialog(n), "the question's \"Encerrar\"")
                keys.key("Return")
        check(wait_for(lambda: a11y_desktop.button_starting(app, "Entrar no ramal"), 20) is not None,
              "the connect screen shown after the sign-out")
        check(wait_for(lambda: agent_state().get("status") == "offline", 10),
              "the agent left the call center: %s" % agent_state())
        check(keys.pointer() == parked, "the pointer never moved: %s" % (keys.pointer(),))
    finally:
        desktop.stop()
    print("the day took %.1f s" % (time.monotonic() - started), flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
