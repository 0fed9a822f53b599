#!/usr/bin/env python3
"""Holds the stored capture of the simulated play to what the host writes.

tests/captures/simulated-play.json is the capture the add-on's play
events are tested on without the host (blender/tests/unit). This check takes
the same capture again with flycue-host and requires the same bytes, so the
stored file cannot drift from the simulated play:

    flycue-host --data-dir DIR -e "replay_start 0" \\
        -e "flycue_capture_start simulated-play.json" -e "replay_play 12" \\
        -e flycue_capture_stop

Usage: check_play_capture.py --host FLYCUE_HOST --source REPOSITORY --work DIR
"""

import argparse
import os
import shutil
import subprocess
import sys

STORED = os.path.join("tests", "captures", "simulated-play.json")
LINES = ["replay_start 0", "flycue_capture_start simulated-play.json", "replay_play 12",
         "flycue_capture_stop"]


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args(argv)
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(os.path.join(args.work, "flycue"))
    command = [args.host, "--data-dir", args.work]
    for line in LINES:
        command += ["-e", line]
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            universal_newlines=True)
    if result.returncode != 0:
        print("check_play_capture: flycue-host failed (exit %d): %s"
              % (result.returncode, result.stderr.strip()))
        return 1
    with open(os.path.join(args.work, "flycue", "simulated-play.json"), "rb") as stream:
        written = stream.read()
    with open(os.path.join(args.source, STORED), "rb") as stream:
        stored = stream.read()
    if written != stored:
        at = next((i for i, (a, b) in enumerate(zip(written, stored)) if a != b),
                  min(len(written), len(stored)))
        print("check_play_capture: %s differs from the host's capture from byte %d "
              "(%d bytes written, %d stored); write it again with the lines in this "
              "script's help" % (STORED, at, len(written), len(stored)))
        return 1
    print("check_play_capture: %s is the host's capture (%d bytes)" % (STORED, len(stored)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
