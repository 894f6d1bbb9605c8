# Converting a folder on a Dask cluster: a real scheduler and two workers started on this
# machine on free ports, the files written byte for byte as `rastovec-cli convert` writes them
# one by one, a bad file reported in its result without stopping the others, skip_existing
# keeping what is current, and the local cluster used without a client.
import os
import shutil
import socket
import subprocess
import sys
import time

import pytest

distributed = pytest.importorskip("distributed", reason="Dask's distributed is not installed (python3-distributed)")
if shutil.which("dask") is None:
    pytest.skip("the dask command is not installed (python3-distributed)", allow_module_level=True)

import rastovec  # noqa: E402
from rastovec import batch  # noqa: E402


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@pytest.fixture(scope="module")
def cluster(tmp_path_factory):
    """The address of a scheduler with two single-threaded workers, all stopped at the end."""
    space = tmp_path_factory.mktemp("dask")
    port = free_port()
    address = f"tcp://127.0.0.1:{port}"
    env = dict(os.environ, DASK_TEMPORARY_DIRECTORY=str(space))
    common = ["--no-dashboard"]
    processes = [subprocess.Popen(["dask", "scheduler", "--host", "127.0.0.1", "--port", str(port), "--no-show",
                                   *common], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)]
    for n in range(2):
        processes.append(subprocess.Popen(
            ["dask", "worker", address, "--host", "127.0.0.1", "--nthreads", "1", "--name", f"w{n}",
             "--local-directory", str(space / f"w{n}"), *common],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    try:
        client = distributed.Client(address, timeout=60)
        client.wait_for_workers(2, timeout=120)
        yield client
        client.close()
    finally:
        for p in reversed(processes):
            p.terminate()
        deadline = time.monotonic() + 30
        for p in processes:
            try:
                p.wait(timeout=max(0.1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


@pytest.fixture(scope="module")
def folder(make_drawing, tmp_path_factory):
    """Five drawings and a file that is no picture, in one folder."""
    inputs = tmp_path_factory.mktemp("inputs")
    names = []
    for seed in range(1, 6):
        source = make_drawing(f"sheet{seed}.bmp", size="520x380", depth=1 if seed % 2 else 24, seed=seed)
        shutil.copy(source, inputs / source.name)
        names.append(inputs / source.name)
    (inputs / "broken.bmp").write_bytes(b"BM this is not a picture")
    names.insert(2, inputs / "broken.bmp")
    return names


def cli_outputs(run_cli, inputs, out_dir, *options):
    """The batch tool's files, converted one by one."""
    out_dir.mkdir(exist_ok=True)
    for source in inputs:
        run_cli("convert", "--quiet", *options, source, out_dir / (source.stem + ".dxf"))
    return {p.name: p.read_bytes() for p in out_dir.iterdir()}


def test_a_folder_through_a_scheduler_and_two_workers(cluster, folder, run_cli, tmp_path):
    assert len(cluster.scheduler_info()["workers"]) == 2
    out = tmp_path / "out"
    results = batch.convert_files(folder, out, client=cluster)
    assert [r.input for r in results] == [os.fspath(p) for p in folder]
    expected = cli_outputs(run_cli, folder, tmp_path / "cli")
    assert sorted(expected) == sorted(p.name for p in out.iterdir())
    assert "broken.dxf" not in expected
    for result in results:
        name = os.path.basename(result.output)
        if name == "broken.dxf":
            assert not result.ok and result.polylines == 0
            stderr = run_cli("convert", "--quiet", result.input, tmp_path / "b.dxf").stderr
            assert result.error.splitlines()[0] in stderr
        else:
            assert result.ok, result.error
            assert result.polylines > 0 and result.seconds > 0 and not result.skipped
            assert (out / name).read_bytes() == expected[name], name

    # Run again with skip_existing: every current output is kept, a changed input converted again.
    touched = folder[0]
    os.utime(touched, ns=(time.time_ns() + 10**10,) * 2)
    stamps = {p.name: p.stat().st_mtime_ns for p in out.iterdir()}
    again = batch.convert_files(folder, out, client=cluster, skip_existing=True)
    by_name = {os.path.basename(r.output): r for r in again}
    assert not by_name[touched.stem + ".dxf"].skipped and by_name[touched.stem + ".dxf"].ok
    assert not by_name["broken.dxf"].ok
    for name, result in by_name.items():
        if name not in (touched.stem + ".dxf", "broken.dxf"):
            assert result.skipped and (out / name).stat().st_mtime_ns == stamps[name]
    assert (out / (touched.stem + ".dxf")).read_bytes() == expected[touched.stem + ".dxf"]


def test_options_reach_every_file(cluster, folder, run_cli, tmp_path):
    good = [p for p in folder if p.name != "broken.bmp"][:3]
    results = batch.convert_files(good, tmp_path / "out", client=cluster, method="zhang-suen", tolerance=2.5)
    assert all(r.ok for r in results), [r.error for r in results]
    expected = cli_outputs(run_cli, good, tmp_path / "cli", "--method", "zhang-suen", "--tolerance", "2.5")
    for p in good:
        assert (tmp_path / "out" / (p.stem + ".dxf")).read_bytes() == expected[p.stem + ".dxf"]


def test_a_local_cluster_without_a_client(folder, run_cli, tmp_path):
    good = [p for p in folder if p.name != "broken.bmp"][:2]
    results = batch.convert_files(good, tmp_path / "out", format="svg", local_workers=2)
    assert all(r.ok for r in results), [r.error for r in results]
    for p in good:
        run_cli("convert", "--quiet", p, tmp_path / (p.stem + ".svg"))
        assert (tmp_path / "out" / (p.stem + ".svg")).read_bytes() == (tmp_path / (p.stem + ".svg")).read_bytes()


@pytest.mark.parametrize("inputs,format,text", [
    (["a/x.bmp", "b/x.png"], "dxf", "would both be written to x.dxf"),
    (["a/x.bmp"], "bmp", "format must be one of"),
])
def test_clashing_names_and_bad_formats_are_refused_before_any_work(tmp_path, inputs, format, text):
    with pytest.raises(ValueError, match=text):
        batch.convert_files([tmp_path / p for p in inputs], tmp_path / "out", format=format)
    assert not (tmp_path / "out").exists()


def test_a_keyboard_interrupt_cancels_the_files_not_yet_done(make_drawing, run_cli, tmp_path):
    import signal
    import threading

    inputs = [make_drawing(f"many{seed}.bmp", size="1500x1100", depth=1, seed=seed) for seed in range(10, 26)]
    out = tmp_path / "out"
    out.mkdir()

    def interrupt_after_the_first_output():
        while not any(p.suffix == ".dxf" for p in out.iterdir()):
            time.sleep(0.002)
        os.kill(os.getpid(), signal.SIGINT)

    watcher = threading.Thread(target=interrupt_after_the_first_output, daemon=True)
    watcher.start()
    with pytest.raises(KeyboardInterrupt):
        batch.convert_files(inputs, out, local_workers=1)
    watcher.join()
    written = sorted(out.iterdir())
    assert 1 <= len(written) < len(inputs)
    for path in written:  # only complete files, each the batch tool's
        source = next(p for p in inputs if p.stem == path.stem)
        run_cli("convert", "--quiet", source, tmp_path / "single.dxf")
        assert path.read_bytes() == (tmp_path / "single.dxf").read_bytes()
