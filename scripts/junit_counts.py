#!/usr/bin/env python3
"""Prints the counts of a CTest JUnit report: tests, failures, disabled and skipped.

Usage: junit_counts.py REPORT
"""

import sys
import xml.etree.ElementTree as ElementTree


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    suite = ElementTree.parse(sys.argv[1]).getroot()
    print(*(suite.get(key, "0") for key in ("tests", "failures", "disabled", "skipped")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
