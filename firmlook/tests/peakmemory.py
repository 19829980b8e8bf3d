#!/usr/bin/env python3
"""usage: peakmemory.py PROGRAM ARGS...: runs the program, passes its exit code on and prints
"peak-kb N" (its peak resident size in kilobytes) as the last line of standard output."""
import resource
import subprocess
import sys

code = subprocess.call(sys.argv[1:])
print("peak-kb %d" % resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, flush=True)
sys.exit(code)
