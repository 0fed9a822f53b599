#!/usr/bin/env python3
"""Measures what --view-video costs: the host's share and the encoder's.

Plays the orbit shot (flycue-orbit-shot) for some minutes of replay through
flycue-host, once with --view-video and once without, with ffmpeg run through
a stand-in on PATH that records the real ffmpeg's CPU time. The host's share
of a frame is its own CPU time with the video less its time without, over the
frames; ffmpeg's share is its CPU time over the frames (its threads added up).
With --against OTHER_HOST the same session is played by another build and
the two videos are compared: how many decoded frames are the same to the
byte (their MD5s), the largest difference of a byte in the first frames
that are not, and ffmpeg's PSNR of one against the other (dB, higher is
closer; the same picture encoded twice apart scores in the high 40s). With
--cpus the programs run on those processors alone (os.sched_setaffinity),
as on a machine of that many.

Usage: bench/view_video.py [--bin build/release/bin] [--host HOST] [--minutes 1]
                           [--cpus 0,1] [--against OTHER_HOST]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

RENDER_FPS = 60
TEN_MINUTES = 600 * RENDER_FPS

FFMPEG_STAND_IN = """#!{python}
import resource, subprocess, sys
status = subprocess.call([{ffmpeg!r}] + sys.argv[1:])
own = resource.getrusage(resource.RUSAGE_SELF)
child = resource.getrusage(resource.RUSAGE_CHILDREN)
with open({record!r}, "w") as stream:
    stream.write("%r %r\\n" % (child.ru_utime + child.ru_stime, own.ru_utime + own.ru_stime))
sys.exit(status)
"""


def play(host, data, seconds, video, path):
    """(wall seconds, the host's CPU seconds with everything it waited for)."""
    args = [host, "--data-dir", data, "-e", "flycue_load orbit.json", "-e", "flycue_activate",
            "-e", "replay_start 0", "-e", "replay_play %g" % seconds]
    if video:
        args += ["--view-video", video]
    env = dict(os.environ, PATH=path)
    start = time.monotonic()
    process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - start
    errors = process.stderr.read().decode(errors="replace")
    process.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("flycue-host failed:\n" + errors)
    return wall, usage.ru_utime + usage.ru_stime


def psnr(video, other):
    """ffmpeg's PSNR of one video against the other, frame by frame: its average line."""
    result = subprocess.run(["ffmpeg", "-hide_banner", "-i", video, "-i", other, "-lavfi",
                             "[0:v][1:v]psnr", "-f", "null", "-"],
                            capture_output=True, text=True, check=True)
    lines = [line for line in result.stderr.splitlines() if "PSNR" in line]
    return lines[-1].split("PSNR ", 1)[-1] if lines else "no PSNR line from ffmpeg"


def frame_hashes(video):
    """The MD5 of each decoded frame, in order."""
    result = subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-i", video,
                             "-map", "0:v", "-f", "framemd5", "-"],
                            capture_output=True, text=True, check=True)
    return [line.rsplit(",", 1)[-1].strip() for line in result.stdout.splitlines()
            if line and not line.startswith("#")]


def largest_difference(video, other, frames):
    """The largest difference of a byte (yuv420p) between the decoded frames of those numbers."""
    select = "select=" + "+".join("eq(n\\,%d)" % n for n in frames)

    def decoded(path):
        return subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-i", path,
                               "-vf", select, "-fps_mode", "passthrough", "-f", "rawvideo",
                               "-pix_fmt", "yuv420p", "-"],
                              capture_output=True, check=True).stdout

    mine, theirs = decoded(video), decoded(other)
    if not mine or len(mine) != len(theirs):
        return None
    return max(abs(a - b) for a, b in zip(mine, theirs))


def compare(video, other):
    """A line saying how far apart the decoded frames of the two videos are."""
    mine, theirs = frame_hashes(video), frame_hashes(other)
    same = sum(1 for a, b in zip(mine, theirs) if a == b)
    line = "decoded frames: %d of %d the same to the byte" % (same, len(mine))
    if len(mine) != len(theirs):
        return line + " (the other video has %d frames)" % len(theirs)
    differing = [n for n, (a, b) in enumerate(zip(mine, theirs)) if a != b]
    if differing:
        largest = largest_difference(video, other, differing[:10])
        line += "; the largest difference of a byte in the first %d that are not: %s" % (
            min(len(differing), 10), "unknown" if largest is None else largest)
    return line


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", default="build/release/bin",
                        help="the folder of flycue-orbit-shot and flycue-host")
    parser.add_argument("--host", help="the flycue-host to measure (default: the one in --bin)")
    parser.add_argument("--minutes", type=float, default=1.0)
    parser.add_argument("--against", help="another flycue-host whose video to compare with")
    parser.add_argument("--cpus", help="the processors to run on, as 0,1")
    options = parser.parse_args()
    host = os.path.abspath(options.host or os.path.join(options.bin, "flycue-host"))
    ffmpeg = shutil.which("ffmpeg")
    if ffmpeg is None:
        raise SystemExit("ffmpeg is not installed (scripts/install-deps)")
    if options.cpus:
        os.sched_setaffinity(0, {int(cpu) for cpu in options.cpus.split(",")})
    seconds = options.minutes * 60.0
    frames = round(seconds * RENDER_FPS)

    with tempfile.TemporaryDirectory() as work:
        data = os.path.join(work, "data")
        os.makedirs(os.path.join(data, "flycue"))
        subprocess.run([os.path.join(options.bin, "flycue-orbit-shot"), str(frames + RENDER_FPS),
                        os.path.join(data, "flycue", "orbit.json")], check=True)
        stand_in = os.path.join(work, "bin")
        os.makedirs(stand_in)
        record = os.path.join(work, "ffmpeg-cpu")
        with open(os.path.join(stand_in, "ffmpeg"), "w") as stream:
            stream.write(FFMPEG_STAND_IN.format(python=sys.executable, ffmpeg=ffmpeg,
                                                record=record))
        os.chmod(os.path.join(stand_in, "ffmpeg"), 0o755)
        path = stand_in + os.pathsep + os.environ.get("PATH", "")

        _, bare = play(host, data, seconds, None, path)
        video = os.path.join(work, "view.mp4")
        wall, total = play(host, data, seconds, video, path)
        with open(record) as stream:
            encoder, stand_in_own = (float(v) for v in stream.read().split())
        host_share = (total - encoder - stand_in_own - bare) / frames
        encoder_share = encoder / frames
        print("%d frames (%g min of replay at %d frames a second), 1280 x 720, on %d processors"
              % (frames, options.minutes, RENDER_FPS, len(os.sched_getaffinity(0))))
        print("host's share:    %.3f ms of CPU a frame (%.1f s of CPU without the video)"
              % (host_share * 1e3, bare))
        print("ffmpeg's share:  %.2f ms of CPU a frame, its threads added up"
              % (encoder_share * 1e3))
        print("wall time:       %.2f ms a frame, %.1f s in all" % (wall / frames * 1e3, wall))
        print("10-minute replay: %.0f s of the host's CPU, %.0f s of ffmpeg's, %.0f s wall"
              % (host_share * TEN_MINUTES, encoder_share * TEN_MINUTES,
                 wall / frames * TEN_MINUTES))
        print("video: %.1f MB" % (os.path.getsize(video) / 1e6))

        if options.against:
            other = os.path.join(work, "other.mp4")
            play(os.path.abspath(options.against), data, seconds, other, path)
            print("against %s: %s" % (options.against, compare(video, other)))
            print("against %s: PSNR %s" % (options.against, psnr(video, other)))


if __name__ == "__main__":
    main()
