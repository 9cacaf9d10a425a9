#!/usr/bin/env python3
"""Runs the katalog development catalogue server; see README.md and --help."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from vesk.cli import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
