"""Converting many picture files, one task per file, on a Dask cluster.

``convert_files`` writes every input as ``out_dir/<stem>.<format>``, byte for byte as
``rastovec-cli convert IN OUT`` writes it, on the cluster a ``distributed.Client`` connects to
(scheduler and workers on any machines that see the same files) or, without one, on a local
cluster of this machine. A file that fails is reported in its result; the others go on.
"""

from __future__ import annotations

import os
import time
from dataclasses import dataclass
from typing import Any, Iterable, List, Optional

_FORMATS = ("dxf", "mif", "di", "asc", "txt", "arc", "svg")


@dataclass
class FileResult:
    """What became of one input: its output, polylines and seconds, or the error's text."""

    input: str
    output: str
    polylines: int = 0
    seconds: float = 0.0
    error: Optional[str] = None
    skipped: bool = False  # skip_existing kept an output newer than its input

    @property
    def ok(self) -> bool:
        return self.error is None


def _is_current(output: str, source: str) -> bool:
    """Whether output exists and was written after its input last changed."""
    try:
        return os.stat(output).st_mtime_ns > os.stat(source).st_mtime_ns
    except OSError:
        return False


def convert_file(source: str, output: str, skip_existing: bool = False, **options: Any) -> FileResult:
    """Converts one file (rastovec.convert and Lines.save); never raises for a bad file."""
    if skip_existing and _is_current(output, source):
        return FileResult(source, output, skipped=True)
    import rastovec

    start = time.perf_counter()
    try:
        lines = rastovec.convert(source, **options)
        written = lines.save(output)
    except (rastovec.Error, MemoryError, OSError, ValueError, TypeError) as error:
        return FileResult(source, output, seconds=time.perf_counter() - start, error=str(error) or repr(error))
    return FileResult(source, output, polylines=written, seconds=time.perf_counter() - start)


def output_paths(inputs: Iterable[os.PathLike | str], out_dir: os.PathLike | str, format: str = "dxf") -> List[str]:
    """out_dir/<stem>.<format> for every input; ValueError for a bad format, two inputs of
    one stem, or an output that would overwrite an input."""
    if format not in _FORMATS:
        raise ValueError(f"format must be one of {', '.join(_FORMATS)}, not {format!r}")
    sources = [os.fspath(p) for p in inputs]
    outputs, stems = [], {}
    for source in sources:
        stem = os.path.splitext(os.path.basename(source))[0]
        if not stem:
            raise ValueError(f"{source!r} has no file name to name its output by")
        if stem in stems:
            raise ValueError(f"{stems[stem]!r} and {source!r} would both be written to {stem}.{format}")
        stems[stem] = source
        outputs.append(os.path.join(os.fspath(out_dir), f"{stem}.{format}"))
    real = {os.path.realpath(s) for s in sources}
    for output in outputs:
        if os.path.realpath(output) in real:
            raise ValueError(f"{output} would overwrite an input")
    return outputs


def _executing(dask_worker) -> int:
    """How many tasks the worker is running (cancelled ones run on to their end)."""
    state = getattr(dask_worker, "state", dask_worker)
    executing = getattr(state, "executing", None)
    return len(executing) if executing is not None else int(getattr(state, "executing_count", 0))


def _wait_for_running_tasks(client, limit: float = 300.0) -> None:
    """Waits until no worker runs a task any more, so that every file in progress is complete
    (its save replaces the output only once whole) before the workers may be stopped. A second
    KeyboardInterrupt ends the wait."""
    deadline = time.monotonic() + limit
    try:
        while time.monotonic() < deadline and any(client.run(_executing).values()):
            time.sleep(0.02)
    except KeyboardInterrupt:
        pass


def convert_files(inputs, out_dir, format="dxf", client=None, skip_existing=False, *, local_workers=None,
                  **options) -> List[FileResult]:
    """Converts every input into out_dir/<stem>.<format>, one Dask task per file.

    client: a distributed.Client (any scheduler and its workers, which must see the same paths);
    None starts a local cluster of local_workers single-threaded worker processes (default: one
    per core) for the call. options go to rastovec.convert for every file (method=, tolerance=,
    ...); threads= defaults to 1, the cluster's workers giving the parallelism. skip_existing
    keeps an output newer than its input. Returns one FileResult per input, in input order: a
    failed file has its error's text, and never stops the others. A KeyboardInterrupt cancels
    every file not yet started, waits for those in progress to be written in full (a second one
    stops the wait) and is raised again: the outputs are only ever complete files.
    """
    from distributed import Client, LocalCluster

    sources = [os.fspath(p) for p in inputs]
    outputs = output_paths(sources, out_dir, format)
    os.makedirs(os.fspath(out_dir), exist_ok=True)
    options.setdefault("threads", 1)
    cluster = own_client = None
    if client is None:
        workers = local_workers or os.cpu_count() or 1
        cluster = LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=None)
        client = own_client = Client(cluster)
    futures = []
    try:
        futures = [
            client.submit(convert_file, source, output, skip_existing, pure=False, **options)
            for source, output in zip(sources, outputs)
        ]
        results = []
        for source, output, future in zip(sources, outputs, futures):
            try:
                results.append(future.result())
            except Exception as error:  # the task itself was lost (a worker died)
                results.append(FileResult(source, output, error=f"{type(error).__name__}: {error}"))
        return results
    except KeyboardInterrupt:
        client.cancel(futures)
        _wait_for_running_tasks(client)
        raise
    finally:
        if own_client is not None:
            own_client.close()
            cluster.close()
