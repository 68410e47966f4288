"""The README's Python example runs and draws its picture."""
import os
import subprocess
import sys

import pytest

from conftest import SOURCE_DIR


def test_the_scan_example_draws_its_picture(tmp_path):
    pytest.importorskip("matplotlib")
    picture = tmp_path / "kr26_energies.png"
    script = os.path.join(SOURCE_DIR, "docs", "python_scan.py")
    subprocess.run([sys.executable, script, str(picture)], check=True, cwd=tmp_path,
                   env={**os.environ, "MPLBACKEND": "Agg"})
    assert picture.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
