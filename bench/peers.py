#!/usr/bin/env python3
"""Times the peer tools on the same pictures our benchmarks use, one run, and prints seconds.

    peers.py PICTURE.bmp [--threads N]

Prints one line per measurement, "name seconds", for:
  opencv_thin_zhangsuen, opencv_thin_guohall   cv2.ximgproc.thinning on the ink mask
  skimage_skeletonize                          skimage.morphology.skeletonize on the ink mask
  opencv_blur_canny                            cv2.GaussianBlur (sigma 4) + cv2.Canny on the grey picture
  opencv_cvtcolor                              cv2.cvtColor BGR -> grey
  skimage_remove_small_objects                 skimage.morphology.remove_small_objects (min_size 5,
                                               8-connected) on the ink mask: despeckle of 4
  skimage_remove_small_holes                   skimage.morphology.remove_small_holes (area 16,
                                               4-connected) on the ink mask: fill holes of 16
  opencv_bitwise_not                           cv2.bitwise_not on the colour picture: negative
  opencv_sobel_threshold                       cv2.Sobel in x and in y (16 bits) on the grey picture,
                                               |gx| + |gy| (cv2.convertScaleAbs, cv2.add) and
                                               cv2.threshold at 4 x 40: the simple edges' peer
                                               (it has no non-maximum suppression)
  opencv_warpaffine                            cv2.warpAffine of the colour picture by 2.5 degrees
                                               about its centre, bilinear, white corners: the
                                               turning of deskew with its angle given
The ink mask uses the same cut as our thinning: a pixel is ink when any channel is below 170.
Each measurement is the best of a few runs; the loading is not timed.
"""
import argparse
import sys
import time


def best_of(fn, repeat):
    best = float("inf")
    for _ in range(repeat):
        t0 = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - t0)
    return best


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("picture")
    ap.add_argument("--threads", type=int, default=1)
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--skip", default="", help="comma-separated names to skip")
    args = ap.parse_args()
    skip = set(filter(None, args.skip.split(",")))

    import cv2
    import numpy as np

    cv2.setNumThreads(args.threads)
    bgr = cv2.imread(args.picture, cv2.IMREAD_COLOR)
    if bgr is None:
        print(f"cannot read {args.picture}", file=sys.stderr)
        return 2
    ink = (bgr.min(axis=2) < 170).astype(np.uint8) * 255
    grey = cv2.cvtColor(bgr, cv2.COLOR_BGR2GRAY)

    def report(name, seconds):
        print(f"{name} {seconds:.4f}", flush=True)

    if hasattr(cv2, "ximgproc"):
        for name, kind in (("opencv_thin_zhangsuen", cv2.ximgproc.THINNING_ZHANGSUEN),
                           ("opencv_thin_guohall", cv2.ximgproc.THINNING_GUOHALL)):
            if name not in skip:
                report(name, best_of(lambda: cv2.ximgproc.thinning(ink, thinningType=kind), args.repeat))
    else:
        print("opencv_thin_zhangsuen n/a (no cv2.ximgproc)", flush=True)
    if "skimage_skeletonize" not in skip:
        try:
            from skimage.morphology import skeletonize
            mask = ink > 0
            report("skimage_skeletonize", best_of(lambda: skeletonize(mask), args.repeat))
        except ImportError:
            print("skimage_skeletonize n/a", flush=True)
    if "opencv_blur_canny" not in skip:
        def blur_canny():
            blurred = cv2.GaussianBlur(grey, (0, 0), 4.0)
            cv2.Canny(blurred, 50, 100)
        report("opencv_blur_canny", best_of(blur_canny, args.repeat))
    if "opencv_sobel_threshold" not in skip:
        def sobel_threshold():
            gx = cv2.Sobel(grey, cv2.CV_16S, 1, 0)
            gy = cv2.Sobel(grey, cv2.CV_16S, 0, 1)
            magnitude = cv2.add(cv2.convertScaleAbs(gx), cv2.convertScaleAbs(gy))
            cv2.threshold(magnitude, 4 * 40, 255, cv2.THRESH_BINARY)
        report("opencv_sobel_threshold", best_of(sobel_threshold, max(args.repeat, 5)))
    if "opencv_warpaffine" not in skip:
        h, w = bgr.shape[:2]
        turn = cv2.getRotationMatrix2D((w / 2, h / 2), 2.5, 1.0)
        report("opencv_warpaffine", best_of(lambda: cv2.warpAffine(bgr, turn, (w, h), flags=cv2.INTER_LINEAR,
                                                                   borderValue=(255, 255, 255)), args.repeat))
    if "opencv_cvtcolor" not in skip:
        report("opencv_cvtcolor", best_of(lambda: cv2.cvtColor(bgr, cv2.COLOR_BGR2GRAY), max(args.repeat, 5)))
    if "opencv_bitwise_not" not in skip:
        report("opencv_bitwise_not", best_of(lambda: cv2.bitwise_not(bgr), max(args.repeat, 5)))
    for name in ("skimage_remove_small_objects", "skimage_remove_small_holes"):
        if name in skip:
            continue
        try:
            from skimage.morphology import remove_small_holes, remove_small_objects
        except ImportError:
            print(f"{name} n/a", flush=True)
            continue
        mask = ink > 0
        if name == "skimage_remove_small_objects":
            report(name, best_of(lambda: remove_small_objects(mask, min_size=5, connectivity=2), args.repeat))
        else:
            report(name, best_of(lambda: remove_small_holes(mask, area_threshold=16, connectivity=1), args.repeat))
    return 0


if __name__ == "__main__":
    sys.exit(main())
