#!/usr/bin/python3
"""The real console beside the real simulator at the edges of an agent's day, driven through the
accessibility bridge and the keyboard on a private X display. Run inside a session bus with an
unlocked keyring (tests/run_with_keyring.sh).
Checks: a pause taken and ended, a transfer and a hang-up reach the call center; the engine
dropped in the middle of a call is reconnected and the call is still right, and its end is seen;
a slow backend never brings an ended call back; a termination signal right after typing into
the form ends the console with code 0, and started again the whole text is in the form.
"""
import argparse
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import a11y_desktop  # noqa: E402
from a11y_desktop import (TEXT, connect, find, find_anywhere, find_text, sign_in, take_pause,  # noqa: E402
                          transfer, wait_for)

HOST = "127.0.0.148"
PORT = 18748
AGENT = "9001"
TYPED = "cliente pede retorno na sexta"

failures = []


def check(condition, what):
    print(("ok     " if condition else "FAILED ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--console", required=True)
    parser.add_argument("--sim", required=True)
    args = parser.parse_args()

    desktop = a11y_desktop.Desktop(args.console, args.sim, HOST, PORT)

    def control(method, path, body=None):
        return a11y_desktop.control(desktop.base, method, path, body)

    def agent_state():
        return next((a for a in control("GET", "/state").get("data", {}).get("agents", [])
                     if a.get("agent") == AGENT), {})

    def calls():
        return control("GET", "/calls").get("data", [])

    def ring(kind="campaign"):
        return control("POST", "/ring", {"agent": AGENT, "kind": kind, "duration_ms": 120000})["data"]

    def call_shown():
        return wait_for(lambda: find_text(app, "EM CHAMADA"), 15) is not None

    def available():
        return wait_for(lambda: find_text(app, "DISPONIVEL"), 15) is not None

    try:
        app = wait_for(lambda: a11y_desktop.application(desktop.console.pid), 30)
        if not check(app is not None, "the console is on the accessibility bus"):
            return 1
        sign_in(desktop, app)

        # A pause, as the agent takes one: the call center sees it start and end.
        check(take_pause(desktop, app), "pause taken and ended from the keyboard")
        actions = [r["body"].get("action") for r in control("GET", "/requests").get("data", [])
                   if r.get("channel") == "rest" and r.get("method") == "POST" and isinstance(r.get("body"), dict)]
        check([a for a in actions if a in ("pause", "unpause")] == ["pause", "unpause"],
              "the call center saw the pause and its end: %s" % actions)
        check(agent_state().get("pause_type") is None, "the agent is not paused on the call center")

        # A transfer: the call leaves the agent as transferred, and the console shows it gone.
        transferred = ring()
        if check(call_shown(), "the first call shown"):
            check(transfer(desktop, app), "transfer dialog answered from the keyboard")
            check(available(), "the console is available after the transfer")
            gone = next((c for c in calls() if c["call_id"] == transferred["call_id"]), {})
            check(gone.get("end_reason") == "transferred", "the call ended as transferred: %s" % gone)

        # A hang-up with F8.
        hung = ring("inbound")
        if check(call_shown(), "the second call shown"):
            desktop.key("F8")
            check(available(), "the console is available after F8")
            ended = next((c for c in calls() if c["call_id"] == hung["call_id"]), {})
            check(ended.get("end") is not None, "the call center ended the hung-up call: %s" % ended)

        # The engine drops every client in the middle of a call: the console reconnects and the
        # call stays on screen; the customer's hang-up is then seen.
        dropped = ring()
        if check(call_shown(), "the third call shown"):
            clients = control("POST", "/eccp", {"disconnect": True})
            check(clients is not None, "the engine dropped its clients")
            time.sleep(1)
            check(find_text(app, "EM CHAMADA") is not None, "the call still shown while the engine is away")
            check(wait_for(lambda: control("GET", "/state")["data"].get("eccp_clients") == 1, 20) is not None,
                  "the console is back on the engine")
            check(find_text(app, dropped["contact_name"]) is not None, "the call's customer still shown")
            control("POST", "/hangup", {"agent": AGENT})
            check(available(), "the call's end seen after the reconnect")

        # A slow backend: every read of the current call answers 3 s late. The customer hangs up
        # while reads of the call are on their way; the ended call never comes back.
        control("POST", "/backend", {"delay_ms": 3000, "path": "/cclive/"})
        ring("inbound")
        call_shown()
        time.sleep(1)
        control("POST", "/hangup", {"agent": AGENT})
        check(available(), "the end of the call seen with a slow backend")
        came_back = wait_for(lambda: find_text(app, "EM CHAMADA"), 8)
        check(came_back is None, "the ended call never came back")
        control("DELETE", "/backend")

        # Typed into the form, then a termination signal at once: exit code 0, and the whole
        # text back in the form once the console is started again.
        kept = ring()
        field = None
        if check(call_shown(), "the call for the form shown"):
            field = wait_for(lambda: find(app, "Valor proposto", TEXT), 15)
        if check(field is not None, "the form shown"):
            # The last field is below the fold: reached with Tab, as the agent does.
            field.queryComponent().grabFocus()
            desktop.key("Tab")
            desktop.type(TYPED)
            desktop.console.send_signal(signal.SIGTERM)
            try:
                code = desktop.console.wait(10)
            except subprocess.TimeoutExpired:
                code = None
            check(code == 0, "the console ended with code 0 on a termination signal (%s)" % code)
            again = desktop.launch_console()
            app = wait_for(lambda: a11y_desktop.application(again.pid), 30)
            if check(app is not None, "the console started again"):
                connect(app, "EM CHAMADA")  # the call is still up on the call center
                check(wait_for(lambda: find_text(app, kept["contact_name"]), 20) is not None,
                      "the call shown again after the restart")
                back = wait_for(lambda: find_anywhere(app, "Observacoes", TEXT), 15)
                text = ""
                if back is not None:
                    text = wait_for(lambda: back.queryText().getText(0, -1) or None, 10) or ""
                check(text == TYPED, "the whole text typed before the signal is in the form: %r" % text)
    finally:
        desktop.stop()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
