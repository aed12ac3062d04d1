#!/usr/bin/python3
"""The real console beside the real simulator, driven as an agent would: through the
accessibility bridge (AT-SPI, what a screen reader reads) and the keyboard, on a private X
display. Run inside a session bus with an unlocked keyring (tests/run_with_keyring.sh).

Checks: every control on the sign-in screens, the console and every page it opens (title bar and
menu) has a name a screen reader reads (password fields included); backend text with markup is shown as text and nothing it names is
fetched; a refused hang-up leaves the call up; the title-bar buttons are disabled while an
action runs; being logged out elsewhere while the customer details are open leaves only the
connect screen.
"""
import argparse
import json
import os
import shutil
import sys
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import a11y_desktop  # noqa: E402
from a11y_desktop import find, find_text, press, shown, wait_for  # noqa: E402

# outside 127.0.0.11-99, where the ECCP client tests put one engine per case
HOST = "127.0.0.147"
PORT = 18747
BASE = "http://%s:%d" % (HOST, PORT)
KEY = "norvi-demo-key"

INTERACTIVE = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SLIDER, pyatspi.ROLE_SPIN_BUTTON,
}

failures = []


def check(condition, what):
    print(("ok     " if condition else "FAILED ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def control(method, path, body=None):
    return a11y_desktop.control(BASE, method, path, body)


def unnamed_controls(app):
    """The controls without a name, read again for a few seconds while a page may still be changing."""
    found = ["(not read)"]
    for _ in range(10):
        try:
            found = ["%s at %s" % (n.getRoleName(), n.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))
                     for n in shown(app) if n.getRole() in INTERACTIVE and not (n.name or "").strip()]
        except Exception:  # a node went away while the tree was read
            found = ["(tree changing)"]
        if not found:
            return found
        time.sleep(0.5)
    return found


def fill(desktop, app, name, text, roles):
    field = wait_for(lambda: find(app, name, roles), 10)
    if not check(field is not None, "field \"%s\" found by its name" % name):
        return
    field.queryComponent().grabFocus()
    desktop.key("ctrl+a", "BackSpace")
    desktop.type(text)


def page_controls_named(app, opener, tile=None, campaign="Ativo Renovacao"):
    """Opens a page (a title-bar button, or `tile` of the menu), checks that every control on it has a
    name, and goes back. A campaign asked for on the way is `campaign`, where every feature is on."""
    button = wait_for(lambda: find(app, opener, {pyatspi.ROLE_PUSH_BUTTON}), 10)
    if not check(button is not None, "\"%s\" found by its name" % opener):
        return
    press(button)
    if tile is not None:
        entry = wait_for(lambda: find(app, tile), 10)
        if not check(entry is not None, "menu entry \"%s\" found by its name" % tile):
            return
        press(entry)
    page = tile or opener
    back = wait_for(lambda: find(app, "Voltar", {pyatspi.ROLE_PUSH_BUTTON}) or find_text(app, "Qual campanha?"), 15)
    if back is not None and back.name == "Qual campanha?":
        offered = wait_for(lambda: next((n for n in shown(app) if n.getRole() == pyatspi.ROLE_LIST_ITEM
                                         and campaign in (n.name or "")), None), 5)
        if check(offered is not None, "a campaign offered by its name for \"%s\"" % page):
            press(offered)
        back = wait_for(lambda: find(app, "Voltar", {pyatspi.ROLE_PUSH_BUTTON}), 15)
    if not check(back is not None, "page \"%s\" opened" % page):
        return
    time.sleep(1)  # the page's first list arrives
    check(all_named(app), "every control of the page \"%s\" has a name: %s"
          % (page, unnamed_controls(app)))
    press(find(app, "Voltar", {pyatspi.ROLE_PUSH_BUTTON}))
    check(wait_for(lambda: find(app, "Menu", {pyatspi.ROLE_PUSH_BUTTON}), 10) is not None,
          "back on the console from \"%s\"" % page)


def all_named(app):
    """Whether every control has a name, once the page has settled (names are set as a page loads)."""
    return wait_for(lambda: unnamed_controls(app) == [], 10) is not None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--console", required=True)
    parser.add_argument("--sim", required=True)
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            print("missing tool: " + tool)
            return 1

    desktop = a11y_desktop.Desktop(args.console, args.sim, HOST, PORT)
    try:
        app = wait_for(lambda: a11y_desktop.application(desktop.console.pid), 30)
        if not check(app is not None, "the console is on the accessibility bus"):
            return 1
        password = {pyatspi.ROLE_PASSWORD_TEXT}
        text = {pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY}

        # First run: the configuration screen.
        check(wait_for(lambda: find(app, "URL do sistema", text), 30) is not None, "configuration screen shown")
        for name in ("Chave de API (X-API-Key)", "Senha ECCP"):
            # the field is named once the page has loaded; a slow (sanitized) start can be later
            check(wait_for(lambda: find(app, name, password), 10) is not None,
                  "password field named \"%s\"" % name)
        check(all_named(app), "every control of the configuration screen has a name: %s"
              % unnamed_controls(app))
        fill(desktop, app, "URL do sistema", BASE, text)
        fill(desktop, app, "Chave de API (X-API-Key)", KEY, password)
        fill(desktop, app, "Usuario ECCP", "norvi-console", text)
        fill(desktop, app, "Senha ECCP", "eccp-demo", password)
        save = find(app, "Validar e continuar", {pyatspi.ROLE_PUSH_BUTTON})
        if check(save is not None, "\"Validar e continuar\" found by its name"):
            press(save)

        # Sign in.
        check(wait_for(lambda: find(app, "Senha", password), 30) is not None, "password field named \"Senha\"")
        check(all_named(app), "every control of the login screen has a name: %s"
              % unnamed_controls(app))
        fill(desktop, app, "Usuario", "agente.demo", text)
        fill(desktop, app, "Senha", "demo1234", password)
        desktop.key("Return")  # Enter in the password signs in

        # Connect on the desk phone.
        connect = wait_for(lambda: next((n for n in shown(app) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                         and n.name.startswith("Entrar no ramal")), None), 30)
        if not check(connect is not None, "connect screen shown"):
            return 1
        check(all_named(app), "every control of the connect screen has a name: %s"
              % unnamed_controls(app))
        press(connect)
        menu = wait_for(lambda: find(app, "Menu", {pyatspi.ROLE_PUSH_BUTTON}), 40)
        if not check(menu is not None, "console shown"):
            return 1
        check(wait_for(lambda: find_text(app, "DISPONIVEL"), 20) is not None, "agent available")
        check(all_named(app), "every control of the console has a name: %s" % unnamed_controls(app))
        alerts = a11y_desktop.Alerts(desktop.console.pid)

        # Every page the console opens.
        for opener in ("Agendar", "Nova chamada"):
            page_controls_named(app, opener)
        for tile in ("WhatsApp", "Cadastro cliente", "Histórico", "Relatório", "Não Perturbe", "CallerID / DID",
                     "Editar campanha"):
            page_controls_named(app, "Menu", tile)

        # A call whose customer name holds markup.
        name = '<img src="%s/norvi-api/img/pop.png"><b>Cliente Marcado</b>' % BASE
        control("POST", "/ring", {"agent": "9001", "contact_name": name})
        check(wait_for(lambda: find_text(app, name), 20) is not None, "markup in the customer's name shown as text")
        shown_at = time.monotonic()
        # Told to a screen reader as an alert with the caller's name, within a second, and once.
        said = wait_for(lambda: alerts.named("Nova chamada: " + name), 3) or []
        check(len(said) == 1 and said[0] - shown_at < 1.0,
              "the new call told as an alert with the caller's name within 1 s: %s"
              % [(round(at - shown_at, 2), text) for at, text in alerts.heard])
        hang_up = wait_for(lambda: find(app, "Desligar, atalho F8", {pyatspi.ROLE_PUSH_BUTTON}) or
                           find_text(app, "Desligar"), 10)
        check(hang_up is not None, "hang-up button shown during the call")
        desktop.shot("console_call")
        requests = control("GET", "/requests").get("data", [])
        check(not [r for r in requests if "/img/" in json.dumps(r)], "nothing the markup names was fetched")
        check(all_named(app), "every control of the console during a call has a name: %s"
              % unnamed_controls(app))

        # A refused hang-up leaves the call up; the title bar waits while it runs.
        menu = find(app, "Menu", {pyatspi.ROLE_PUSH_BUTTON})
        control("POST", "/backend", {"delay_ms": 4000, "error_status": 500, "error_message": "PBX ocupado",
                                     "path": "/campaigns/", "count": 1})
        desktop.key("F8")
        time.sleep(0.5)
        press(menu)  # as a screen reader's user would, while the hang-up runs
        check(wait_for(lambda: find(app, "Trocar agente"), 1.5) is None, "\"Menu\" opens nothing while the hang-up runs")
        check(wait_for(lambda: find_text(app, "Nao consegui desligar: PBX ocupado"), 10) is not None,
              "refused hang-up told")
        check(wait_for(lambda: alerts.named("Nao consegui desligar: PBX ocupado"), 3) is not None,
              "the refused hang-up told as an alert")
        time.sleep(3)  # two status periods of the engine
        check(find_text(app, name) is not None, "the call's data still shown after the refused hang-up")
        press(find(app, "Menu", {pyatspi.ROLE_PUSH_BUTTON}))
        check(wait_for(lambda: find(app, "Trocar agente"), 5) is not None, "\"Menu\" opens the menu again")
        desktop.key("Escape")
        wait_for(lambda: find(app, "Trocar agente") is None, 5)
        check(find_text(app, "EM CHAMADA") is not None, "status still \"EM CHAMADA\"")

        # Logged out elsewhere while the customer details are open.
        details = wait_for(lambda: next((n for n in shown(app) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                         and n.name.startswith("Ver dados do cliente")), None), 10)
        if check(details is not None, "customer details button shown"):
            press(details)
            check(wait_for(lambda: find_text(app, "CLIENTE MARCADO") or find_text(app, "NOME"), 10) is not None,
                  "customer details shown")
        control("POST", "/logout", {"agent": "9001"})
        connect = wait_for(lambda: next((n for n in shown(app) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                         and n.name.startswith("Entrar no ramal")), None), 20)
        check(connect is not None, "connect screen shown after being logged out elsewhere")
        check(wait_for(lambda: alerts.named("Voce foi desconectado do callcenter."), 3) is not None,
              "being logged out elsewhere told as an alert")
        desktop.key("Escape")
        time.sleep(1.5)
        check(find(app, "Menu", {pyatspi.ROLE_PUSH_BUTTON}) is None, "no console left under the connect screen")
        check(wait_for(lambda: control("GET", "/state").get("data", {}).get("eccp_clients") == 0, 10)
              is not None, "the old console stopped following the agent")
    finally:
        desktop.stop()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
