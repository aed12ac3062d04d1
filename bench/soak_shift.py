#!/usr/bin/python3
"""A shift in fast motion: the real console, signed in on the simulated call center, takes
calls one after another as an agent would, through the keyboard and the accessibility bridge.
Every call has its form saved (Ctrl+S) and is hung up (F8); in every ten calls the customer
details are opened and closed, the script panel opened and closed, one call transferred and
one pause taken and ended; after every tenth call the history is opened and a recording played
until it sounds, then the report, the do-not-call list and WhatsApp are opened, each closed again.
Prints the console's PSS after every 50 calls (with its anonymous and file-backed parts, its RSS
and how many other Qt programs share its libraries), the growth from the 50th call to the last,
what the simulator saw done and every failure.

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
from a11y_desktop import (BUTTON, back_to_console, button_starting, fill_form, find, find_text,  # noqa: E402
                          open_from_menu, play_recording, press, sign_in, take_pause, transfer, wait_for)

HOST = "127.0.0.149"
PORT = 18749
AGENT = "9001"
KINDS = ("campaign", "inbound", "survey", "queue")
# The menu's pages opened after every tenth call, with the simulator's path each one reads.
PAGES = (("Histórico", "/cchistory"), ("Relatório", "/agentreport"), ("Não Perturbe", "/dnc"),
         ("WhatsApp", "/whatsapp/inboxes"))


def memory_mib(pid):
    """The console's smaps_rollup figures (Pss, Pss_Anon, Pss_File, Rss, ...) in MiB."""
    figures = {}
    with open("/proc/%d/smaps_rollup" % pid) as rollup:
        for line in rollup:
            parts = line.split()
            if len(parts) == 3 and parts[2] == "kB":
                figures[parts[0].rstrip(":")] = int(parts[1]) / 1024.0
    return figures


def qt_sharers(pid):
    """Other processes with Qt Quick mapped. Each one divides the console's share of the library
    pages they have in common: another Qt program started beside the soak lowers the console's
    PSS by up to 20 MiB without the console changing; RSS and Pss_Anon do not move with them."""
    count = 0
    for entry in os.listdir("/proc"):
        if entry.isdigit() and int(entry) != pid:
            try:
                with open("/proc/%s/maps" % entry) as maps:
                    count += "libQt6Quick.so" in maps.read()
            except OSError:  # gone, or not ours to read
                pass
    return count


def memory_line(figures, pid):
    return "pss_mib=%.1f anon_mib=%.1f file_mib=%.1f rss_mib=%.1f qt_sharers=%d" % (
        figures["Pss"], figures["Pss_Anon"], figures["Pss_File"], figures["Rss"], qt_sharers(pid))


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


def note(failures, what):
    print(what, flush=True)
    failures.append(what)


def every_screen(desktop, app, done, failures, call):
    """The history with a recording played, the report, the do-not-call list and WhatsApp, each
    opened from the menu and closed; what failed goes into `failures` with the call's number."""
    for tile, _ in PAGES:
        if open_from_menu(app, tile) is None:
            note(failures, "call %d: %s not opened" % (call, tile))
        else:
            if tile == "Histórico":
                problem = play_recording(desktop, app)
                if problem:
                    note(failures, "call %d: recording %s" % (call, problem))
                else:
                    done["recordings"] += 1
            if back_to_console(app):
                done["pages"] += 1
                continue
            note(failures, "call %d: %s not closed" % (call, tile))
        # Whatever was left open (a sheet, a dialog, the page) goes before the next one.
        for _ in range(4):
            if wait_for(lambda: find(app, "Menu", BUTTON), 2) is not None:
                break
            desktop.key("Escape")


def seen_by_sim(control, since, counts):
    """Adds up the requests the simulator logged after `since` on the pages' paths; the last seq."""
    for entry in control("GET", "/requests?since=%d" % since).get("data", []):
        since = max(since, entry.get("seq", since))
        path = entry.get("path", "").split("?")[0]
        if path.startswith("/norvi-api"):
            path = path[len("/norvi-api"):]
        if path in counts:
            counts[path] += 1
    return since


def take_call(desktop, app, control, i, done, failures):
    """The call rung as `i`, from its pop to the agent available again, with what every tenth
    call adds."""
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
    if step == 0:
        every_screen(desktop, app, done, failures, i)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--console", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--calls", type=int, default=500)
    args = parser.parse_args()

    desktop = a11y_desktop.Desktop(args.console, args.sim, HOST, PORT)
    control = lambda method, path, body=None: a11y_desktop.control(desktop.base, method, path, body)  # noqa: E731
    done = {"details": 0, "script": 0, "transfers": 0, "pauses": 0, "calls_shown": 0, "not_rung": 0, "forms_saved": 0,
            "pages": 0, "recordings": 0}
    sim_saw = dict.fromkeys([path for _, path in PAGES] + ["/cchistory/recording"], 0)
    seq = 0
    failures = []
    samples = []
    try:
        app = wait_for(lambda: a11y_desktop.application(desktop.console.pid), 30)
        if app is None:
            print("the console never reached the accessibility bus")
            return 1
        sign_in(desktop, app)
        time.sleep(3)
        started = time.monotonic()
        print("calls=0 " + memory_line(memory_mib(desktop.console.pid), desktop.console.pid), flush=True)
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
            try:
                take_call(desktop, app, control, i, done, failures)
            except Exception as error:  # noqa: BLE001  (a node gone while read, a reply that never came)
                note(failures, "call %d: %s" % (i, error))
                if desktop.console.poll() is not None:
                    print("the console ended (%s) at call %d" % (desktop.console.returncode, i), flush=True)
                    break
                for key in ("Escape", "Escape", "F8"):
                    desktop.key(key)
                wait_for(lambda: find_text(app, "DISPONIVEL"), 15, 0.1)
            if i % 10 == 0:
                seq = seen_by_sim(control, seq, sim_saw)
            if i % 50 == 0:
                samples.append((i, memory_mib(desktop.console.pid)))
                print("calls=%d %s elapsed_s=%.0f" % (i, memory_line(samples[-1][1], desktop.console.pid),
                                                      time.monotonic() - started), flush=True)
        state = control("GET", "/state").get("data", {})
        print("done: " + ", ".join("%s=%d" % item for item in done.items())
              + ", dispositions_saved=%s" % state.get("dispositions"))
        print("sim saw: " + ", ".join("GET %s=%d" % item for item in sim_saw.items()))
        print("failures=%d" % len(failures) + "".join("\n  " + f for f in failures))
        print("elapsed_s=%.0f" % (time.monotonic() - started))
        if len(samples) >= 2:
            first, last = samples[0][1], samples[-1][1]
            print("growth_mib_from_call_%d: pss=%.1f anon=%.1f rss=%.1f" % (
                samples[0][0], last["Pss"] - first["Pss"], last["Pss_Anon"] - first["Pss_Anon"],
                last["Rss"] - first["Rss"]))
    finally:
        desktop.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
