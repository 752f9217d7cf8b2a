"""Writes the AT-SPI events a screen reader hears, one a line, until it is stopped."""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

out = open(sys.argv[1], "w", buffering=1)


def heard(event):
    try:
        source = event.source
        line = [event.type, str(event.detail1), source.get_role_name(), source.get_name(),
                source.get_description()]
        # An announcement's words come with the event, not in its source.
        if isinstance(event.any_data, str):
            line.append(event.any_data)
    except Exception as error:  # the source may be gone already
        line = [event.type, str(event.detail1), "?", "?", str(error)]
    out.write("\t".join(line) + "\n")


listener = Atspi.EventListener.new(heard)
for kind in ("object:state-changed:showing", "object:property-change", "object:announcement",
             "window:activate"):
    listener.register(kind)
out.write("ready\n")
Atspi.event_main()
