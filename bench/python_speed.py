#!/usr/bin/env python3
"""Times the Python module the way bench/compare_peers.sh compares: within this process, the
best of the runs, one "name seconds" line each.

  python_speed.py PICTURE.bmp [--threads N] [--repeat R] [--skip NAMES] [--batch DIR --workers W]

  py_convert       rastovec.convert(ink) on the picture's ink (a bool array, made untimed)
  py_thin_trace    rastovec.trace(rastovec.thin(ink)), both on the calling thread's count
  skimage_skeletonize  skimage.morphology.skeletonize(ink) alone, on the same array
  batch_W          rastovec.batch.convert_files over every .bmp in DIR on a local cluster of W
                   single-threaded workers (started and warmed untimed)
"""
import argparse
import glob
import os
import sys
import tempfile
import time


def best(call, repeat):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("picture")
    parser.add_argument("--threads", type=int, default=os.cpu_count())
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--skip", default="")
    parser.add_argument("--batch")
    parser.add_argument("--workers", default="1,4")
    args = parser.parse_args()
    skip = set(filter(None, args.skip.split(",")))
    import rastovec

    ink = rastovec.read(args.picture)
    ink = (ink < 170) if ink.ndim == 2 else (ink < 170).any(axis=2)
    if "py_convert" not in skip:
        rastovec.convert(ink, threads=args.threads)  # warm
        print("py_convert", f"{best(lambda: rastovec.convert(ink, threads=args.threads), args.repeat):.4f}")
    if "py_thin_trace" not in skip:
        run = lambda: rastovec.trace(rastovec.thin(ink, threads=args.threads), threads=args.threads)  # noqa: E731
        print("py_thin_trace", f"{best(run, args.repeat):.4f}")
    if "skimage_skeletonize" not in skip:
        from skimage.morphology import skeletonize

        print("skimage_skeletonize", f"{best(lambda: skeletonize(ink), args.repeat):.4f}")
    if args.batch:
        from distributed import Client, LocalCluster

        from rastovec import batch

        inputs = sorted(glob.glob(os.path.join(args.batch, "*.bmp")))
        for workers in map(int, args.workers.split(",")):
            with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                              dashboard_address=None) as cluster, Client(cluster) as client:
                client.wait_for_workers(workers)
                with tempfile.TemporaryDirectory(dir=args.batch) as out:
                    batch.convert_files(inputs[:workers], out, client=client)  # every worker imports
                    seconds = best(lambda: batch.convert_files(inputs, out, client=client), args.repeat)
                    failed = [r for r in batch.convert_files(inputs, out, client=client, skip_existing=True) if not r.ok]
                if failed:
                    sys.exit(f"batch_{workers}: {failed[0].input}: {failed[0].error}")
                print(f"batch_{workers}", f"{seconds:.4f}")


if __name__ == "__main__":
    main()
