"""flycue-host driven line by line through pipes, as bench/report.py and any
other program drives it: each command's output arrives before the next
command is sent, though standard output is a pipe.

    python3 tests/check_host_pipe.py HOST
"""

import select
import subprocess
import sys
import tempfile

# Long enough for a loaded machine; a host that holds its output back until
# it exits never answers at all.
WAIT_SECONDS = 60


def read_line(stream):
    ready, _, _ = select.select([stream], [], [], WAIT_SECONDS)
    if not ready:
        raise SystemExit("check_host_pipe: no answer within %d s: the host holds its "
                         "output back" % WAIT_SECONDS)
    return stream.readline()


def main():
    host = sys.argv[1]
    with tempfile.TemporaryDirectory() as data:
        child = subprocess.Popen([host, "--data-dir", data], stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, text=True, bufsize=1)
        try:
            for line, answer in (("flycue_start_time 2", "Start time: 2.0\n"),
                                 ("flycue_start_time 5", "Start time: 5.0\n")):
                child.stdin.write(line + "\n")
                child.stdin.flush()
                got = read_line(child.stdout)
                if got != answer:
                    raise SystemExit("check_host_pipe: %r answered %r, not %r"
                                     % (line, got, answer))
        finally:
            child.stdin.close()
            status = child.wait(WAIT_SECONDS)
        if status != 0:
            raise SystemExit("check_host_pipe: the host exited with %d" % status)
    print("check_host_pipe: each line answered before the next was sent")


if __name__ == "__main__":
    main()
