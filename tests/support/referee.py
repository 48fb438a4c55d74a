"""Shared by the referee scripts that compare "zelvane FILE -json OUT -s"
with another program's reader: the difference list, the numeric comparison,
the Zelvane run and the loop over the fixture folders."""
import glob
import json
import os
import subprocess
import sys
import tempfile

import numpy as np


class Referee:
    def __init__(self, peer):
        self.peer = peer
        self.failures = []

    def fail(self, path, what):
        self.failures.append(f"{os.path.basename(path)}: {what}")

    def close(self, path, what, ours, theirs, tol, rtol=0):
        ours = np.asarray(ours, dtype=float)
        theirs = np.asarray(theirs, dtype=float)
        if ours.shape != theirs.shape:
            self.fail(path, f"{what}: shape {ours.shape} vs {self.peer} {theirs.shape}")
        elif not np.allclose(ours, theirs, atol=tol, rtol=rtol, equal_nan=True):
            self.fail(path, f"{what}: differs by up to {np.max(np.abs(ours - theirs)):g}")

    def run_zelvane(self, zelvane, path, home):
        out = os.path.join(home, "result.json")
        if os.path.exists(out):
            os.remove(out)
        env = dict(os.environ, ZELVANE_HOME=home)
        env.pop("DISPLAY", None)
        proc = subprocess.run([zelvane, path, "-json", out, "-s"], env=env, capture_output=True, text=True,
                              timeout=120)
        if proc.returncode != 0 or not os.path.exists(out):
            self.fail(path, f"zelvane failed ({proc.returncode}): {proc.stdout.strip()} {proc.stderr.strip()}")
            return None
        with open(out) as f:
            return json.load(f)

    def run(self, extensions, read, compare):
        """Compares every file with one of the extensions in the folders given
        after the Zelvane program on the command line. read(path) gives the
        peer's data or raises; compare(path, ours, theirs) records differences.
        Returns the exit status."""
        zelvane = sys.argv[1]
        files = []
        for folder in sys.argv[2:]:
            files += sorted(p for ext in extensions for p in glob.glob(os.path.join(folder, "*" + ext)))
        if not files:
            print("no fixtures")
            return 1
        with tempfile.TemporaryDirectory() as home:
            for path in files:
                ours = self.run_zelvane(zelvane, path, home)
                if ours is None:
                    continue
                try:
                    theirs = read(path)
                except Exception as e:
                    self.fail(path, f"{self.peer} cannot read it: {e}")
                    continue
                compare(path, ours, theirs)
        for line in self.failures:
            print(line)
        print(f"{len(files)} files, {len(self.failures)} differences")
        return 1 if self.failures else 0
