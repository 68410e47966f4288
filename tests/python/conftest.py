"""Shared pieces of the module's tests: the korvel program of the same build, and small cases."""
import os
import subprocess

import pytest

SOURCE_DIR = os.environ.get("KORVEL_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))

# A case that runs in milliseconds but passes a refresh with energy loss: krypton through 2 mg/cm²
# of carbon on a stopping line.
QUICK = dict(projectile="Kr", charge=30, energy=20, target="C", thickness=2,
             stopping=[[10, 0.5], [30, 0.3]])


@pytest.fixture
def korvel_run(tmp_path):
    """Runs the program `korvel run ARGS -o DIR -q` and returns DIR."""
    program = os.environ["KORVEL_PROGRAM"]

    def run(*args):
        folder = tmp_path / "cli"
        subprocess.run([program, "run", *map(str, args), "-o", str(folder), "-q"], check=True)
        return folder

    return run
