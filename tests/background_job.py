#!/usr/bin/env python3
"""Runs a command as a shell runs a background job, then brings it to the foreground.

Usage: background_job.py RECORD COMMAND...

Started as the leader of a session of its own, with standard input a console that no
session controls, it makes that console its session's, and stays in its foreground while
COMMAND runs in a process group of its own, in the same session: that group is in the
background from its start, and not orphaned, so that a read there stops it with SIGTTIN.
Once COMMAND has stopped, this hands it the console's foreground and resumes it, as fg
does, and waits for its end. RECORD, a file, gets a line for each stop: "stopped by
SIGTTIN", or the number of another signal. The exit status is COMMAND's, or 125 when it
ended before it stopped."""

import fcntl
import os
import signal
import subprocess
import sys
import termios


def main() -> int:
    record, command = sys.argv[1], sys.argv[2:]
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)
    job = subprocess.Popen(command, process_group=0)
    _, status = os.waitpid(job.pid, os.WUNTRACED)
    if not os.WIFSTOPPED(status):
        return 125
    stop = os.WSTOPSIG(status)
    with open(record, "a", encoding="utf-8") as lines:
        lines.write("stopped by SIGTTIN\n" if stop == signal.SIGTTIN else f"stopped by {stop}\n")
    os.tcsetpgrp(0, job.pid)
    os.killpg(job.pid, signal.SIGCONT)
    return job.wait()


if __name__ == "__main__":
    sys.exit(main())
