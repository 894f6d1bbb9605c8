# What the module takes and gives: dtype and shape errors naming what was given, empty arrays,
# views of any strides, reading and writing pictures, grey levels and thresholds, and a picture
# beyond the memory there is.
import numpy as np
import pytest

import rastovec


def drawn_ink(height=90, width=120):
    ink = np.zeros((height, width), bool)
    ink[20:26, 10:110] = True
    ink[10:80, 57:63] = True
    ink[60:66, 15:70] = True
    return ink


INK_FUNCTIONS = {
    "thin": lambda a: rastovec.thin(a),
    "trace": lambda a: rastovec.trace(a),
    "convert": lambda a: rastovec.convert(a),
    "canny": lambda a: rastovec.canny(a),
    "grey": lambda a: rastovec.grey(a),
    "threshold": lambda a: rastovec.threshold(a, 0, 128),
}

BAD_ARRAYS = [
    (np.zeros((4, 5), np.float64), TypeError, "float64 array of shape (4, 5)"),
    (np.zeros((4, 5), np.int32), TypeError, "int32 array of shape (4, 5)"),
    (np.zeros((4, 5), np.uint16), TypeError, "uint16 array of shape (4, 5)"),
    (np.zeros((4, 5, 3), bool), TypeError, "bool array of shape (4, 5, 3)"),
    (np.zeros((4, 5, 4), np.uint8), ValueError, "uint8 array of shape (4, 5, 4)"),
    (np.zeros(7, np.uint8), ValueError, "uint8 array of shape (7,)"),
    (np.zeros((2, 3, 4, 3), np.uint8), ValueError, "uint8 array of shape (2, 3, 4, 3)"),
    ([[1.5, 2.0]], TypeError, "float64 array of shape (1, 2)"),
]


@pytest.mark.parametrize("name", sorted(INK_FUNCTIONS))
@pytest.mark.parametrize("array,error,text", BAD_ARRAYS, ids=[c[2] for c in BAD_ARRAYS])
def test_a_wrong_dtype_or_shape_is_named(name, array, error, text):
    with pytest.raises(error) as raised:
        INK_FUNCTIONS[name](array)
    assert text in str(raised.value)
    assert f"{name}()" in str(raised.value)


EMPTY_CASES = [
    ("thin", lambda a: rastovec.thin(a), (0, 7), np.bool_),
    ("canny", lambda a: rastovec.canny(a), (5, 0), np.bool_),
    ("grey", lambda a: rastovec.grey(a), (0, 4), np.uint8),
    ("threshold", lambda a: rastovec.threshold(a, 0, 100), (3, 0), np.uint8),
]


@pytest.mark.parametrize("name,call,shape,dtype", EMPTY_CASES, ids=[c[0] for c in EMPTY_CASES])
def test_an_empty_array_gives_an_empty_array(name, call, shape, dtype):
    result = call(np.zeros(shape, np.uint8))
    assert result.shape == shape and result.dtype == dtype


@pytest.mark.parametrize("call", [rastovec.trace, rastovec.convert])
@pytest.mark.parametrize("shape", [(0, 0), (0, 9), (9, 0), (0, 9, 3)])
def test_an_empty_array_gives_no_lines(call, shape):
    lines = call(np.zeros(shape, np.uint8))
    assert len(lines) == 0 and list(lines) == []


def test_views_of_any_strides_give_what_their_copies_give():
    ink = drawn_ink()
    wide = np.zeros((ink.shape[1], ink.shape[0] * 2 + 3), np.uint8)
    wide[:, 1:-2:2] = ink.T * 7  # every other column: a view with a column stride of 2
    views = {
        "transposed": np.ascontiguousarray(ink.T).T,
        "sliced": wide[:, 1:-2:2].T,
        "reversed": ink[::-1, ::-1][::-1, ::-1],
        "fortran": np.asfortranarray(ink),
    }
    expected = rastovec.convert(ink).to_dxf()
    for name, view in views.items():
        assert np.array_equal(view != 0, ink), name
        assert rastovec.convert(view).to_dxf() == expected, name
        assert np.array_equal(rastovec.thin(view), rastovec.thin(ink)), name
    rgb = np.where(ink[..., None], 0, 255).astype(np.uint8) * np.ones(3, np.uint8)
    rgb_view = np.ascontiguousarray(rgb[:, :, ::-1].transpose(1, 0, 2)).transpose(1, 0, 2)[:, :, ::-1]
    assert rgb_view.strides != rgb.strides
    assert rastovec.convert(rgb_view).to_dxf() == expected
    assert np.array_equal(rastovec.grey(rgb_view), rastovec.grey(rgb))


def test_non_zero_uint8_and_true_are_the_same_ink():
    ink = drawn_ink()
    levels = (ink * np.arange(1, ink.size + 1).reshape(ink.shape) % 255 + ink).astype(np.uint8)
    assert np.array_equal(levels != 0, ink)
    assert rastovec.convert(levels).to_dxf() == rastovec.convert(ink).to_dxf()


PICTURES = {
    "bool": drawn_ink(),
    "grey": np.where(drawn_ink(), 30, 220).astype(np.uint8),
    "rgb": np.dstack([np.where(drawn_ink(), v, 250) for v in (10, 90, 200)]).astype(np.uint8),
}
READ_BACK = {"bool": lambda a: np.where(a, 0, 255).astype(np.uint8), "grey": lambda a: a, "rgb": lambda a: a}


@pytest.mark.parametrize("kind", sorted(PICTURES))
@pytest.mark.parametrize("extension", ["bmp", "png", "tif"])
def test_write_and_read_give_the_picture_back(tmp_path, kind, extension):
    path = tmp_path / f"picture.{extension}"
    rastovec.write_bmp(path, PICTURES[kind])
    back = rastovec.read(path)
    assert back.dtype == np.uint8
    assert np.array_equal(back, READ_BACK[kind](PICTURES[kind]))
    rastovec.write_bmp(tmp_path / f"one.{extension}", PICTURES[kind], threads=1)
    assert (tmp_path / f"one.{extension}").read_bytes() == path.read_bytes()
    assert np.array_equal(rastovec.read(path, threads=1), back)


def test_read_and_write_failures_carry_the_desktop_message(tmp_path):
    with pytest.raises(rastovec.Error) as raised:
        rastovec.read(tmp_path / "missing.bmp")
    assert "missing.bmp" in str(raised.value)
    (tmp_path / "junk.bmp").write_bytes(b"BM not a picture at all")
    with pytest.raises(rastovec.Error):
        rastovec.read(tmp_path / "junk.bmp")
    with pytest.raises(rastovec.Error):
        rastovec.write_bmp(tmp_path / "no" / "folder.bmp", drawn_ink())


def test_grey_levels_follow_the_weights_and_threshold_whitens_outside_the_range():
    rng = np.random.default_rng(7)
    rgb = rng.integers(0, 256, size=(33, 47, 3), dtype=np.uint8)
    r, g, b = (rgb[..., i].astype(np.float64) for i in range(3))
    expected = np.trunc((g * 0.587 + r * 0.299) + b * 0.114).astype(np.uint8)
    grey = rastovec.grey(rgb)
    assert grey.shape == (33, 47) and np.array_equal(grey, expected)
    kept = rastovec.threshold(grey, 60, 180)
    inside = (grey >= 60) & (grey <= 180)
    assert np.array_equal(kept[inside], grey[inside])
    assert (kept[~inside] == 255).all()
    colour = rastovec.threshold(rgb, (0, 0, 0), (255, 255, 127))
    packed = r + 256 * g + 65536 * b
    outside = packed > 255 + 256 * 255 + 65536 * 127
    assert (colour[outside] == 255).all() and np.array_equal(colour[~outside], rgb[~outside])
    with pytest.raises(ValueError):
        rastovec.threshold(grey, -1, 10)


def test_thin_gives_one_pixel_lines_and_canny_edges():
    ink = drawn_ink()
    for method in ("stentiford", "zhang-suen"):
        lines = rastovec.thin(ink, method)
        assert lines.dtype == np.bool_ and lines.shape == ink.shape
        assert lines.any() and not (lines & ~ink).any()
        assert lines.sum() < ink.sum() / 3
    edges = rastovec.canny(np.where(ink, 0, 255).astype(np.uint8), sigma=1.0)
    assert edges.any() and edges.sum() < ink.size / 4
    with pytest.raises(ValueError):
        rastovec.thin(ink, "other")


def test_a_picture_beyond_the_memory_budget_is_a_memory_error():
    ink = drawn_ink()
    rastovec._rastovec._set_memory_budget(1000)
    try:
        for call in (rastovec.convert, rastovec.thin, rastovec.canny):
            with pytest.raises(MemoryError):
                call(ink)
    finally:
        rastovec._rastovec._set_memory_budget(None)
    huge = np.broadcast_to(np.zeros(1, bool), (300000, 300000))  # no memory of its own
    with pytest.raises(MemoryError):
        rastovec.thin(huge)
    assert len(rastovec.convert(ink)) > 0


@pytest.mark.parametrize("threads", [1, 3, None])
def test_threads_hold_for_the_call_and_the_count_comes_back(threads):
    ink = drawn_ink(300, 400)
    before = rastovec._rastovec._worker_threads()
    seen = []
    lines = rastovec.convert(ink, threads=threads, progress=lambda f, s: seen.append(rastovec._rastovec._worker_threads()))
    assert seen and set(seen) == {threads or before}
    assert rastovec._rastovec._worker_threads() == before
    assert lines.to_dxf() == rastovec.convert(ink, threads=1).to_dxf()


def test_calls_from_several_python_threads_at_once_give_each_its_own_result():
    from concurrent.futures import ThreadPoolExecutor

    inks = [drawn_ink(200 + 40 * i, 300) for i in range(4)]
    expected = [rastovec.convert(ink, threads=1).to_dxf() for ink in inks]
    before = rastovec._rastovec._worker_threads()
    with ThreadPoolExecutor(4) as pool:
        for _ in range(3):
            jobs = [pool.submit(lambda i=i: rastovec.convert(inks[i], threads=1 + i % 2).to_dxf()) for i in range(4)]
            assert [job.result() for job in jobs] == expected
    assert rastovec._rastovec._worker_threads() == before


@pytest.mark.parametrize("threads,error", [(0, ValueError), (-2, ValueError), (1.5, TypeError), ("2", TypeError)])
def test_a_bad_thread_count_is_refused(threads, error):
    with pytest.raises(error):
        rastovec.thin(drawn_ink(), threads=threads)


@pytest.mark.parametrize("options", [{"tolerance": -1}, {"fit_arcs": 101}, {"sigma": 0}, {"high": 300},
                                     {"thin_edges": True}, {"method": "other"}, {"straighten": "always"},
                                     {"despeckle": 0}, {"prune": 10**7}])
def test_bad_options_are_value_errors(options):
    with pytest.raises(ValueError):
        rastovec.convert(drawn_ink(), **options)
