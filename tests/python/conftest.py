# Shared fixtures of the Python module's tests: the batch tool and the drawing generator the
# build made, the repository's fixture folders, and running the batch tool.
import os
import subprocess
from pathlib import Path

import pytest


def _env_path(name):
    value = os.environ.get(name)
    if not value:
        pytest.fail(f"{name} is not set: run the tests through ctest")
    return Path(value)


@pytest.fixture(scope="session")
def cli():
    return _env_path("RASTOVEC_CLI")


@pytest.fixture(scope="session")
def data_dir():
    return _env_path("RASTOVEC_TEST_DATA_DIR")


@pytest.fixture(scope="session")
def samples_dir():
    return _env_path("RASTOVEC_SAMPLES_DIR")


@pytest.fixture(scope="session")
def make_drawing(tmp_path_factory):
    """make_drawing(name, size, depth, seed) -> the path of a generated drawing."""
    tool = _env_path("RASTOVEC_MAKE_DRAWING")
    folder = tmp_path_factory.mktemp("drawings")

    def make(name, size="600x420", depth=1, seed=1, density=None):
        path = folder / name
        if not path.exists():
            args = [str(tool), str(path), "--size", size, "--depth", str(depth), "--seed", str(seed)]
            if density is not None:
                args += ["--density", str(density)]
            subprocess.run(args, check=True)
        return path

    return make


@pytest.fixture(scope="session")
def run_cli(cli):
    """run_cli(*args) -> the completed rastovec-cli process (stdout and stderr as text)."""

    def run(*args):
        return subprocess.run([str(cli), *map(str, args)], capture_output=True, text=True)

    return run
