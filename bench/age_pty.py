#!/usr/bin/env python3
"""Runs a command with a terminal of its own and types a passphrase at each of
its prompts: age -p reads the passphrase from the terminal only, never from a
pipe, and the benchmark must time age with its scrypt derivation, as a user
runs it.

    age_pty.py PASSPHRASE COMMAND [ARG...]

Exits with the command's status; what the command printed to the terminal goes
to standard error.
"""
import os
import pty
import sys


def main():
    if len(sys.argv) < 3:
        sys.stderr.write("usage: age_pty.py PASSPHRASE COMMAND [ARG...]\n")
        return 2
    passphrase = sys.argv[1].encode() + b"\n"
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(sys.argv[2], sys.argv[2:])
    seen = b""
    while True:
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # EIO: the command closed the terminal's last copy
            break
        if not chunk:
            break
        sys.stderr.buffer.write(chunk)
        seen += chunk
        # Each prompt ends in ": " (enter, then confirm on encryption); the
        # passphrase is typed once per prompt seen.
        while b"passphrase" in seen.lower() and b": " in seen[seen.lower().index(b"passphrase"):]:
            at = seen.lower().index(b"passphrase")
            seen = seen[at + seen[at:].index(b": ") + 2:]
            os.write(fd, passphrase)
    _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status)


if __name__ == "__main__":
    sys.exit(main())
