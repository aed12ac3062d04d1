#!/usr/bin/python3
"""A shift in fast motion: the real console, signed in on the simulated call center, takes
calls one after another as an agent would, through the keyboard and the accessibility bridge.
Every call has its form saved (Ctrl+S) and is hung up (F8); in every ten calls the customer
details are opened and closed, the script panel opened and closed, one call transferred and
one pause taken and ended. Prints the console's PSS after every 50 calls and the growth from
the 50th call to the last, with what the simulator saw done.

Run by hand inside a session bus with an unlocked keyring:
  tests/run_with_keyring.sh /usr/bin/python3 bench/soak_shift.py \\
      --console build/norvi-console --sim build/norvi-sim [--calls 500]
"""
import argparse
import os
import sys
import time
import urllib.error


sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "a11y"))
import a11y_desktop  # noqa: E402
from a11y_desktop import (button_starting, fill_form, find_text, press, sign_in, take_pause,  # noqa: E402
                          transfer, wait_for)

HOST = "127.0.0.149"
PORT = 18749
AGENT = "9001"
KINDS = ("campaign", "inbound", "survey", "queue")


def pss_mib(pid):
    with open("/proc/%d/smaps_rollup" % pid) as rollup:
        for line in rollup:
            if line.startswith("Pss:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def open_and_close(app, opener, closer):
    """Presses the button whose name starts with `opener`, then `closer` once it shows."""
    button = wait_for(lambda: button_starting(app, opener), 5)
    if button is None:
        return False
    press(button)
    back = wait_for(lambda: button_starting(app, closer), 5)
    if back is None:
        return False
    press(back)
    return wait_for(lambda: button_starting(app, closer) is None, 5) is not None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--console", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--calls", type=int, default=500)
    args = parser.parse_args()

    desktop = a11y_desktop.Desktop(args.console, args.sim, HOST, PORT)
    control = lambda method, path, body=None: a11y_desktop.control(desktop.base, method, path, body)  # noqa: E731
    done = {"details": 0, "script": 0, "transfers": 0, "pauses": 0, "calls_shown": 0, "not_rung": 0, "forms_saved": 0}
    samples = []
    try:
        app = wait_for(lambda: a11y_desktop.application(desktop.console.pid), 30)
        if app is None:
            print("the console never reached the accessibility bus")
            return 1
        sign_in(desktop, app)
        time.sleep(3)
        started = time.monotonic()
        print("calls=0 pss_mib=%.1f" % pss_mib(desktop.console.pid), flush=True)
        for i in range(1, args.calls + 1):
            try:
                control("POST", "/ring", {"agent": AGENT, "kind": KINDS[i % 4], "duration_ms": 60000})
            except urllib.error.HTTPError as refused:
                # The agent was left busy by the call before: note it, tidy up and go on.
                print("call %d not rung: %s" % (i, refused.read().decode()), flush=True)
                done["not_rung"] += 1
                desktop.key("Escape")
                desktop.key("F6" if find_text(app, "EM PAUSA") else "F8")
                wait_for(lambda: find_text(app, "DISPONIVEL"), 15, 0.1)
                continue
            if wait_for(lambda: find_text(app, "EM CHAMADA"), 10, 0.1) is not None:
                done["calls_shown"] += 1
            step = i % 10
            if step == 2 and open_and_close(app, "Ver dados do cliente", "Voltar"):
                done["details"] += 1
            if step == 4 and open_and_close(app, "Script ao lado", "Fechar script"):
                done["script"] += 1
            if KINDS[i % 4] != "queue" and wait_for(lambda: find_text(app, "Formulario da chamada"), 5, 0.1):
                before = control("GET", "/state").get("data", {}).get("dispositions")
                fill_form(desktop, app)
                desktop.key("ctrl+s")
                if wait_for(lambda: control("GET", "/state").get("data", {}).get("dispositions") != before, 5, 0.1):
                    done["forms_saved"] += 1
            if step == 6 and transfer(desktop, app):
                done["transfers"] += 1
            else:
                desktop.key("F8")
            wait_for(lambda: find_text(app, "DISPONIVEL"), 15, 0.1)
            if step == 8 and take_pause(desktop, app):
                done["pauses"] += 1
            if i % 50 == 0:
                samples.append((i, pss_mib(desktop.console.pid)))
                print("calls=%d pss_mib=%.1f elapsed_s=%.0f" % (i, samples[-1][1], time.monotonic() - started),
                      flush=True)
        state = control("GET", "/state").get("data", {})
        print("done: " + ", ".join("%s=%d" % item for item in done.items())
              + ", dispositions_saved=%s" % state.get("dispositions"))
        if len(samples) >= 2:
            print("pss_growth_mib_from_call_%d=%.1f" % (samples[0][0], samples[-1][1] - samples[0][1]))
    finally:
        desktop.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
