"""A voice that takes the time real speech takes, for speech-dispatcher's generic module.

Usage: realtime_voice.py FOLDER RATE TEXT

There is no sound card: espeak-ng makes the utterance's WAV in FOLDER, at RATE words a
minute, and the voice waits as long as the WAV would play. FOLDER/voice.log gets a line
when the utterance begins, with its length in seconds and its text, and another when it
has played whole. To cut an utterance short, speech-dispatcher kills the process group
of the module's command, and with it this wait: a cut utterance has no end line. The
stamps are local wall-clock time, as Orca's debug log's.

The module hands TEXT to bash in single quotes, which run nothing; from here on it goes
to espeak-ng on standard input, and espeak-ng reads out no punctuation of its own.
"""

import datetime
import json
import os
import subprocess
import sys
import time
import wave


def note(log, words):
    line = "%s %s\n" % (datetime.datetime.now().strftime("%H:%M:%S.%f"), words)
    # One write of a whole line, appended, so that no line is ever half there.
    fd = os.open(log, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o644)
    try:
        os.write(fd, line.encode("utf-8"))
    finally:
        os.close(fd)


def main():
    folder, rate, text = sys.argv[1], sys.argv[2], sys.argv[3]
    me = os.getpid()
    wav = os.path.join(folder, "%d.wav" % me)
    # espeak-ng's header is whole only in a file: on standard output it gives no length.
    subprocess.run(["espeak-ng", "-b", "1", "-v", "en-us", "-s", rate, "-w", wav, "--stdin"],
                   input=text.encode("utf-8"), check=True)
    with wave.open(wav) as w:
        length = w.getnframes() / w.getframerate()
    os.remove(wav)
    log = os.path.join(folder, "voice.log")
    note(log, "begin %d %.3f %s" % (me, length, json.dumps(text)))
    time.sleep(length)
    note(log, "end %d" % me)


if __name__ == "__main__":
    main()
