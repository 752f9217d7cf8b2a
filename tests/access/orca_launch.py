"""Starts the Orca screen reader with its debug log as the record of what it speaks.

Usage: orca_launch.py DEBUG_LOG PREFS_FOLDER

Orca's own start-up script opens its debug file block-buffered, so a reader of the file
would hear Orca's words kilobytes late; here the file is line-buffered. It also refuses
to start while another Orca of the same user runs, and names its process "orca", which
makes every later start wait: runs side by side must not see each other, so this
launcher skips both and starts Orca's main loop directly.
"""

import sys

from orca import debug

log, prefs = sys.argv[1], sys.argv[2]
debug.debugLevel = debug.LEVEL_ALL
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(log, "w", buffering=1, encoding="utf-8", errors="replace")

from orca import orca  # noqa: E402  (after the debug file, so that its start is logged)

# Orca 43 (Debian 12) hands out its settings manager itself; later ones from its module.
if hasattr(orca, "getSettingsManager"):
    manager = orca.getSettingsManager()
else:
    from orca import settings_manager  # noqa: E402

    manager = settings_manager.get_manager()
# No braille display is attached: trying to reach one at every utterance only slows
# Orca down.
manager.activate(prefs, {"enableBraille": False})
prefs_dir = manager.getPrefsDir() if hasattr(manager, "getPrefsDir") else manager.get_prefs_dir()
sys.path.insert(0, prefs_dir)
sys.exit(orca.main())
