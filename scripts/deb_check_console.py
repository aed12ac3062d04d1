#!/usr/bin/python3
"""Starts an installed console on a private X display, waits until its window is mapped, then
makes it leave through "Sair": the close request (what a window manager's close button sends)
asks, where there is no tray, whether to leave; "Sair" is pressed through the accessibility
bridge. Prints the figures; exit code 0 when the console showed its window and ended with 0.

Run inside a session bus with a Secret Service (tests/run_with_keyring.sh), as scripts/deb_check.sh does.
"""
import argparse
import ctypes
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "a11y"))
from a11y_desktop import application, find, press, wait_for  # noqa: E402


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def request_close(display, window):
    """WM_DELETE_WINDOW to the window, as a window manager sends it (there is none on Xvfb)."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError("cannot open display " + display)
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(connection, window, 0, 0, ctypes.byref(event))
    x11.XFlush(connection)
    x11.XCloseDisplay(connection)


def free_display():
    for n in range(180, 220):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            return ":%d" % n
    raise RuntimeError("no free X display number")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--console", required=True, help="the installed launcher, e.g. /usr/bin/norvi-console")
    args = parser.parse_args()

    display = free_display()
    home = tempfile.mkdtemp(prefix="norvi-deb-check-")
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    console = None
    try:
        if not wait_for(lambda: os.path.exists("/tmp/.X11-unix/X" + display[1:]), 10):
            print("FAIL: Xvfb did not start")
            return 1
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   HOME=home, XDG_CONFIG_HOME=home + "/config")
        env.pop("QT_QUICK_BACKEND", None)
        xenv = dict(os.environ, DISPLAY=display)

        started = time.monotonic()
        log = open(os.path.join(home, "console.log"), "w+b")
        console = subprocess.Popen([args.console], env=env, stdout=log, stderr=subprocess.STDOUT)

        def mapped_window():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(console.pid), "--name", "NORVI"],
                                   env=xenv, capture_output=True, text=True).stdout.split()
            if not found:
                return None
            info = subprocess.run(["xwininfo", "-id", found[0]], env=xenv, capture_output=True, text=True).stdout
            return (int(found[0]), info) if "Map State: IsViewable" in info else None

        window = wait_for(mapped_window, 30)
        if not window:
            print("FAIL: no mapped NORVI window within 30 s")
            return 1
        mapped_after = time.monotonic() - started
        size = re.search(r"Width: (\d+).*?Height: (\d+)", window[1], re.S)
        title = re.search(r'Window id: \S+ "(.*)"', window[1])
        print("window mapped after %.2f s (%s, title %s)" % (
            mapped_after, "x".join(size.groups()) if size else "?", title.group(1) if title else "?"))

        app = wait_for(lambda: application(console.pid), 30)
        if not app:
            print("FAIL: the console is not on the accessibility bus")
            return 1
        request_close(display, window[0])
        sair = wait_for(lambda: find(app, "Sair", [pyatspi.ROLE_PUSH_BUTTON]), 15)
        if not sair:
            print("FAIL: the close request offered no \"Sair\"")
            return 1
        pressed = time.monotonic()
        press(sair)
        try:
            code = console.wait(15)
        except subprocess.TimeoutExpired:
            print("FAIL: still running 15 s after \"Sair\"")
            return 1
        print("\"Sair\" pressed: the console ended with code %d after %.2f s" % (code, time.monotonic() - pressed))
        if code != 0:
            log.seek(0)
            print(log.read().decode(errors="replace")[-2000:])
            return 1
        return 0
    finally:
        if console and console.poll() is None:
            console.kill()
            console.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
