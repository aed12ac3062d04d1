#!/usr/bin/env python3
"""Listens on the accessibility bus to the events a screen reader follows, so that the console's
bridge sends them as it does for an agent with a screen reader."""
import pyatspi

EVENTS = ["object:state-changed", "object:children-changed", "object:property-change",
          "object:text-changed", "object:text-caret-moved", "object:active-descendant-changed",
          "object:selection-changed", "object:visible-data-changed", "focus:", "window:activate",
          "window:deactivate", "window:create", "window:destroy"]


def main():
    pyatspi.Registry.registerEventListener(lambda event: None, *EVENTS)
    print("listening", flush=True)
    pyatspi.Registry.start()


if __name__ == "__main__":
    main()
