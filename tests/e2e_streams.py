"""The streams suite of e2e_test.py: non-blocking descriptors, output that fails while input
is silent, a small stack."""

import os
import resource
import signal
import socket
import subprocess
import time
import unittest
from pathlib import Path

from e2e_support import (COMMAND, IDLE, PROMPT_FAILURE_LIMIT, STALL, assert_asleep, console_for,
                         emulated, run, start)
from test_support import (CARDS, EIGHT_ONCE, HANG_LIMIT, NOT_A_NUMBER, READ_ERROR, SHUFFLES,
                          WRITE_ERROR, drain, eof_key, first_difference, non_blocking, read_more,
                          read_until, scratch_folder, sjis, transcript, wait_for_size)


class Streams(unittest.TestCase):
    """One table of stream conditions. Each row gives what faro's standard input and output
    are, and checks the exit status, standard error, and that standard output is an exact
    prefix of the whole transcript (all of it where the row says so)."""

    def test_stream_conditions(self):
        rows = [
            # name, runner, status, standard error, transcript, whole transcript
            ("non-blocking stdin, input late", self.late_input_on_non_blocking_pipe, 0, "",
             transcript(8, 1), True),
            ("non-blocking stdout, reader stalls", self.stalled_reader_on_non_blocking_pipe, 0,
             "", transcript(1000, 1000), True),
            ("non-blocking pty for both ends", self.non_blocking_pty, 0, "",
             transcript(1000, 30) + b"\r\n", True),
            ("stdout /dev/full, stdin silent", self.full_disk_while_input_is_silent, 1,
             WRITE_ERROR, transcript(8, 1), False),
            ("stdout pipe broken, SIGPIPE ignored, stdin silent",
             self.broken_pipe_while_input_is_silent, 1, WRITE_ERROR, transcript(8, 1), False),
            ("non-blocking stdin, driven a line at a time",
             self.driven_over_non_blocking_pipe, 0, "", transcript(8, 1), True),
            ("non-blocking pty stdin, idle", self.idle_on_non_blocking_pty, 0, "",
             sjis(CARDS) + b"\r\n", True),
            ("stdin a directory", self.directory_for_stdin, 1, READ_ERROR, sjis(CARDS), True),
            ("64 KiB stack", self.small_stack, 0, "", transcript(8, 1), True),
            ("lone - at the end", lambda: self.piped(b"-"), 0, "", sjis(CARDS), True),
            ("lone + at the end", lambda: self.piped(b"+"), 0, "", sjis(CARDS), True),
            ("8, lone - at the end", lambda: self.piped(b"8 -"), 0, "", sjis(CARDS + SHUFFLES),
             True),
            ("lone - before a line feed", lambda: self.piped(b"-\n"), 0, NOT_A_NUMBER,
             sjis(CARDS + CARDS), True),
            ("lone + before a line feed", lambda: self.piped(b"+\n8 1\n"), 0, NOT_A_NUMBER,
             sjis(CARDS) + transcript(8, 1), True),
            # The output fails as it is handed on before a complaint: the write error is
            # reported, alone.
            ("stdout a file capped by ulimit -f, a refused answer next", self.capped_file, 1,
             WRITE_ERROR, transcript(8, 1), False),
            # A complaint that cannot be written fails the run; the output stays whole.
            ("stderr closed", lambda: self.complaint_lost(None), 1, "", self.REFUSED, True),
            ("stderr /dev/full", lambda: self.complaint_lost(open("/dev/full", "wb")), 1, "",
             self.REFUSED, True),
            ("stderr a pipe whose reader has gone, SIGPIPE ignored",
             lambda: self.complaint_lost(self.broken_pipe()), 1, "", self.REFUSED, True),
            ("stdout a pipe: written in blocks", lambda: self.count_writes("pipe"), 0, "",
             transcript(1000, 3000), True),
            ("stdout a file: written in large blocks", lambda: self.count_writes("file"), 0, "",
             transcript(1000, 3000), True),
            ("stdout a socket: written in blocks", lambda: self.count_writes("socket"), 0, "",
             transcript(1000, 3000), True),
        ]
        for name, runner, status, err, expected, whole in rows:
            with self.subTest(name):
                got_status, out, got_err = runner()
                self.assertEqual(got_status, status)
                self.assertEqual(got_err, sjis(err))
                wanted = expected if whole else expected[:len(out)]
                if out != wanted:
                    self.fail("standard output " + first_difference(out, wanted))

    def piped(self, stdin: bytes) -> tuple[int, bytes, bytes]:
        result = run(stdin)
        return result.returncode, result.stdout, result.stderr

    def finish(self, proc: subprocess.Popen, out: bytes) -> tuple[int, bytes, bytes]:
        status = proc.wait(timeout=HANG_LIMIT)
        return status, out, proc.stderr.read()

    def late_input_on_non_blocking_pipe(self):
        read_end, write_end = os.pipe()
        non_blocking(read_end)
        proc = start(self, stdin=read_end, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        os.close(read_end)
        time.sleep(STALL)
        self.assertIsNone(proc.poll(), "faro did not wait for its input")
        os.write(write_end, b"8 1\n")
        os.close(write_end)
        return self.finish(proc, proc.stdout.read())

    def driven_over_non_blocking_pipe(self):
        """A program that drives faro: it writes one line, waits for the listing it asked
        for while keeping its end open, and only then ends the input."""
        read_end, write_end = os.pipe()
        non_blocking(read_end)
        proc = start(self, stdin=read_end, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        os.close(read_end)
        try:
            out = read_until(proc.stdout.fileno(), sjis(CARDS), PROMPT_FAILURE_LIMIT,
                             whole=transcript(8, 1))
            time.sleep(STALL)
            os.write(write_end, b"8 1\n")
            out = read_more(proc.stdout.fileno(), out, sjis(EIGHT_ONCE + CARDS),
                            limit=PROMPT_FAILURE_LIMIT, whole=transcript(8, 1)[len(out):])
        finally:
            os.close(write_end)
        return self.finish(proc, out + drain(proc.stdout.fileno()))

    def idle_on_non_blocking_pty(self):
        """faro waits on a non-blocking console for a while; the wait must sleep, not
        spin."""
        proc, leader, out = self.start_on_non_blocking_pty()
        assert_asleep(self, proc.pid, IDLE, "while it waited for input")
        os.write(leader, eof_key(leader))
        return self.finish(proc, out + drain(leader))

    def directory_for_stdin(self):
        """Standard input that opens but cannot be read: a real read error."""
        directory = os.open("/", os.O_RDONLY | os.O_DIRECTORY)
        try:
            result = subprocess.run(COMMAND, stdin=directory, capture_output=True,
                                    timeout=PROMPT_FAILURE_LIMIT)
        finally:
            os.close(directory)
        return result.returncode, result.stdout, result.stderr

    def stalled_reader_on_non_blocking_pipe(self):
        read_end, write_end = os.pipe()
        non_blocking(write_end)
        proc = start(self, stdin=subprocess.PIPE, stdout=write_end, stderr=subprocess.PIPE)
        os.close(write_end)
        proc.stdin.write(b"1000 1000\n")
        proc.stdin.close()
        # faro waits for the reader, asleep: a retry at once would spin through the stall.
        assert_asleep(self, proc.pid, STALL, "while the reader stalled")
        try:
            out = drain(read_end)
        finally:
            os.close(read_end)
        return self.finish(proc, out)

    def start_on_non_blocking_pty(self) -> tuple[subprocess.Popen, int, bytes]:
        """Starts faro on a non-blocking pty for standard input and output, in the C locale,
        and waits for its first prompt; returns faro, the pty's leader, and what came."""
        leader, follower = console_for(self)
        non_blocking(follower)
        proc = start(self, stdin=follower, stdout=follower, stderr=subprocess.PIPE,
                     env=dict(os.environ, LC_ALL="C"))
        os.close(follower)
        return proc, leader, read_until(leader, sjis(CARDS), whole=sjis(CARDS))

    def non_blocking_pty(self):
        proc, leader, out = self.start_on_non_blocking_pty()
        time.sleep(STALL)
        os.write(leader, b"1000 30\n")
        # Stall while faro writes far more than the console holds.
        time.sleep(STALL)
        whole = transcript(1000, 30)
        out = read_more(leader, out, whole[-200:], limit=HANG_LIMIT, whole=whole[len(out):])
        os.write(leader, eof_key(leader))
        return self.finish(proc, out + drain(leader))

    def full_disk_while_input_is_silent(self):
        return self.failing_output_while_input_is_silent(open("/dev/full", "wb"))

    def broken_pipe_while_input_is_silent(self):
        read_end, write_end = os.pipe()
        os.close(read_end)
        return self.failing_output_while_input_is_silent(os.fdopen(write_end, "wb"))

    def failing_output_while_input_is_silent(self, stdout):
        """Standard input stays open and sends nothing: faro must not wait for it."""
        read_end, write_end = os.pipe()
        self.addCleanup(os.close, write_end)
        with stdout:
            proc = start(self, stdin=read_end, stdout=stdout, stderr=subprocess.PIPE,
                         preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
        os.close(read_end)
        status = proc.wait(timeout=PROMPT_FAILURE_LIMIT)
        return status, b"", proc.stderr.read()

    # The input of the rows whose complaint is lost, and what standard output gets.
    REFUSED = sjis(CARDS) + transcript(8, 1)

    @staticmethod
    def broken_pipe():
        read_end, write_end = os.pipe()
        os.close(read_end)
        return os.fdopen(write_end, "wb")

    def complaint_lost(self, stderr):
        """Runs faro on a refused answer with `stderr` as standard error, or closed when it
        is None, and SIGPIPE ignored."""
        def ignore_sigpipe_and_close():
            signal.signal(signal.SIGPIPE, signal.SIG_IGN)
            if stderr is None:
                os.close(2)
        result = subprocess.run(COMMAND, input=b"abc\n8 1\n", stdout=subprocess.PIPE,
                                stderr=stderr if stderr else subprocess.DEVNULL,
                                preexec_fn=ignore_sigpipe_and_close, timeout=HANG_LIMIT)
        if stderr:
            stderr.close()
        return result.returncode, result.stdout, b""

    def capped_file(self):
        """Standard output a file that may grow by 40 bytes, with SIGXFSZ ignored so that a
        write past it fails with EFBIG: the prompt goes out, the listings that follow do
        not, and the refused answer after them is not reported.

        The limit is on every file faro writes; it is set well above the files a coverage
        build writes as it exits, and faro starts writing 40 bytes below it."""
        limit = 1 << 20
        scratch = scratch_folder("capped", self.addCleanup)
        path = scratch / "out"
        path.write_bytes(bytes(limit - 40))

        def cap():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        with open(path, "ab") as out:
            result = subprocess.run(COMMAND, input=b"8 1\nabc\n", stdout=out,
                                    stderr=subprocess.PIPE, preexec_fn=cap,
                                    timeout=HANG_LIMIT)
        return result.returncode, path.read_bytes()[limit - 40:], result.stderr

    def count_writes(self, kind: str):
        """Runs 1000 cards and 3000 shuffles (12 MB) into a pipe, a socket or a file and
        counts the writes faro makes: one per block, 64 KiB into a pipe or a socket and
        256 KiB to a file, never one per line, and never smaller blocks. The count is read
        while faro waits for more input."""
        expected = transcript(1000, 3000)
        scratch = scratch_folder("writes", self.addCleanup)
        path = scratch / "out"
        if kind == "pipe":
            out_read, out_write = os.pipe()
        elif kind == "socket":
            out_read, out_write = (end.detach() for end in socket.socketpair())
        else:
            out_read, out_write = None, os.open(path, os.O_WRONLY | os.O_CREAT)
        proc = start(self, stdin=subprocess.PIPE, stdout=out_write, stderr=subprocess.PIPE)
        os.close(out_write)
        proc.stdin.write(b"1000 3000\n")
        proc.stdin.flush()
        if out_read is not None:
            out = read_more(out_read, b"", expected, limit=HANG_LIMIT, whole=expected)
        else:
            wait_for_size(path, len(expected), HANG_LIMIT)
            out = path.read_bytes()
        io = dict(line.split(": ") for line in
                  Path(f"/proc/{proc.pid}/io").read_text().splitlines())
        # No write is larger than a block, and a block goes out only when the next line, up
        # to 4 KB, no longer fits in it: a block half the size, or twice, is out of bounds.
        # The margin is for the prompt's write and a sanitizer's own.
        block = (256 if kind == "file" else 64) * 1024
        if not emulated():
            writes = int(io["syscw"])
            self.assertGreaterEqual(writes, len(expected) // block, io["syscw"])
            self.assertLessEqual(writes, len(expected) // (block - 4096) + 8, io["syscw"])
        proc.stdin.close()
        status = proc.wait(timeout=HANG_LIMIT)
        if out_read is not None:
            out += drain(out_read)
            os.close(out_read)
        else:
            out = path.read_bytes()
        return status, out, proc.stderr.read()

    def small_stack(self):
        def limit_stack():
            resource.setrlimit(resource.RLIMIT_STACK, (64 * 1024, 64 * 1024))
        result = run(b"8 1\n", preexec_fn=limit_stack)
        return result.returncode, result.stdout, result.stderr
