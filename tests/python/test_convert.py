# The module's conversions give exactly the batch tool's files: DXF written from Python (from
# the file, from its arrays, and by thinning and tracing in turn) against `rastovec-cli convert`
# on generated drawings, the BMP Suite, the picture fixtures and the sample drawing.
import numpy as np
import pytest

import rastovec

BMPSUITE_GOOD = [
    "pal1.bmp", "pal1bg.bmp", "pal1wb.bmp", "pal4.bmp", "pal4gs.bmp", "pal4rle.bmp", "pal8.bmp", "pal8gs.bmp",
    "pal8-0.bmp", "pal8nonsquare.bmp", "pal8os2.bmp", "pal8rle.bmp", "pal8topdown.bmp", "pal8v5.bmp",
    "rgb16-565.bmp", "rgb16.bmp", "rgb24.bmp", "rgb24pal.bmp", "rgb32.bmp", "rgb32bf.bmp",
]
FIXTURES = ["bw.bmp", "bw.png", "bw-g4.tif", "grey.bmp", "grey.png", "grey16.tif", "pal.bmp", "pal4.png",
            "rgb-interlaced.png"]


def cli_convert(run_cli, tmp_path, source, *options):
    """The batch tool's output bytes for source, or None when it wrote none (and its stderr)."""
    out = tmp_path / "cli.dxf"
    if out.exists():
        out.unlink()
    done = run_cli("convert", "--quiet", *options, source, out)
    return (out.read_bytes() if done.returncode == 0 else None), done.stderr


def ink_of(picture):
    """The ink the engines see in a picture read(): any channel below 170."""
    return picture if picture.ndim == 3 else picture < 170


def python_dxf(source, **options):
    return rastovec.convert(source, **options).to_dxf().encode()


def check_same_failure(source, stderr, tmp_path, **options):
    """The batch tool wrote nothing: Python fails with the same message, or traces nothing and
    refuses to save nothing with the batch tool's message."""
    try:
        lines = rastovec.convert(source, **options)
    except rastovec.Error as failure:
        assert str(failure).splitlines()[0] in stderr
        return
    assert len(lines) == 0
    with pytest.raises(rastovec.Error) as failure:
        lines.save(tmp_path / "nothing.dxf")
    assert str(failure.value) in stderr


def check_same_as_cli(run_cli, tmp_path, source):
    expected, stderr = cli_convert(run_cli, tmp_path, source)
    if expected is None:
        check_same_failure(source, stderr, tmp_path)
        return False
    assert python_dxf(source) == expected
    saved = tmp_path / "py.dxf"
    rastovec.convert(str(source)).save(saved)
    assert saved.read_bytes() == expected
    return True


@pytest.mark.parametrize("depth", [1, 8, 24])
@pytest.mark.parametrize("seed", [1, 2])
def test_bench_drawings_from_file_arrays_and_thin_trace(run_cli, tmp_path, make_drawing, depth, seed):
    source = make_drawing(f"d{depth}-{seed}.bmp", size="700x500", depth=depth, seed=seed)
    assert check_same_as_cli(run_cli, tmp_path, source)
    expected, _ = cli_convert(run_cli, tmp_path, source)
    ink = ink_of(rastovec.read(source))
    assert rastovec.convert(ink).to_dxf().encode() == expected
    assert rastovec.trace(rastovec.thin(ink)).to_dxf().encode() == expected


@pytest.mark.parametrize("name", BMPSUITE_GOOD)
def test_bmp_suite(run_cli, tmp_path, data_dir, name):
    source = data_dir / "bmpsuite" / "g" / name
    if check_same_as_cli(run_cli, tmp_path, source):
        expected, _ = cli_convert(run_cli, tmp_path, source)
        assert rastovec.convert(ink_of(rastovec.read(source))).to_dxf().encode() == expected


@pytest.mark.parametrize("name", FIXTURES)
def test_picture_fixtures(run_cli, tmp_path, data_dir, name):
    check_same_as_cli(run_cli, tmp_path, data_dir / "imageio" / name)


OPTION_CASES = [
    ([], {}),
    (["--method", "zhang-suen"], {"method": "zhang-suen"}),
    (["--method", "canny"], {"method": "canny"}),
    (["--method", "canny", "--thin-edges"], {"method": "canny", "thin_edges": True}),
    (["--method", "canny", "--sigma", "2", "--high", "20", "--low", "10", "--thin-edges"],
     {"method": "canny", "sigma": 2.0, "high": 20, "low": 10, "thin_edges": True}),
    (["--tolerance", "3", "--no-smooth"], {"tolerance": 3.0, "smooth": False}),
    (["--no-reduce"], {"reduce": False}),
    (["--line-widths"], {"line_widths": True}),
    (["--fit-arcs", "1.5"], {"fit_arcs": 1.5}),
    (["--despeckle", "6", "--fill-holes", "20", "--snap-edges", "--prune", "8", "--line-widths"],
     {"despeckle": 6, "fill_holes": 20, "snap_edges": True, "prune": 8, "line_widths": True}),
    (["--straighten"], {"straighten": "program"}),
    (["--straighten=forced", "--straight-tolerance", "10", "--spline"],
     {"straighten": "forced", "straight_tolerance": 10.0, "spline": True}),
    (["--clean-junctions"], {"clean_junctions": True}),
    (["--prune-spurs", "2", "--join-angle", "30"], {"prune_spurs": 2.0, "join_angle": 30.0}),
    (["--bridge-gaps", "12"], {"bridge_gaps": 12.0}),
    # the clean-up chain keeps the picture before thinning for the network too, not only for widths
    (["--despeckle", "6", "--join-angle", "40", "--prune-spurs", "1.5"],
     {"despeckle": 6, "join_angle": 40.0, "prune_spurs": 1.5}),
    (["--method", "canny", "--thin-edges", "--clean-junctions"],
     {"method": "canny", "thin_edges": True, "clean_junctions": True}),
    (["--layers-by-colour"], {"layers_by_colour": True}),
    (["--layers-by-colour=2", "--fill-holes", "20"], {"layers_by_colour": 2, "fill_holes": 20}),
    (["--layers-by-width", "2,4.5", "--line-widths"], {"layers_by_width": [2, 4.5], "line_widths": True}),
    (["--layers-by-width", "3", "--layers-by-colour=4", "--bridge-gaps", "8"],
     {"layers_by_width": "3", "layers_by_colour": 4, "bridge_gaps": 8.0}),
]


@pytest.mark.parametrize("cli_options,options", OPTION_CASES, ids=[" ".join(c[0]) or "defaults" for c in OPTION_CASES])
def test_options_on_the_sample_drawing(run_cli, tmp_path, samples_dir, cli_options, options):
    source = samples_dir / "drawing.bmp"
    expected, stderr = cli_convert(run_cli, tmp_path, source, *cli_options)
    if expected is None:
        check_same_failure(source, stderr, tmp_path, **options)
    else:
        assert python_dxf(source, **options) == expected


@pytest.mark.parametrize("fmt", ["dxf", "svg", "mif", "txt", "arc", "asc", "di"])
def test_every_format_is_written_as_the_batch_tool_writes_it(run_cli, tmp_path, make_drawing, fmt):
    source = make_drawing("formats.bmp", size="400x300", depth=1, seed=3)
    out = tmp_path / f"cli.{fmt}"
    assert run_cli("convert", "--quiet", "--line-widths", source, out).returncode == 0
    lines = rastovec.convert(source, line_widths=True)
    lines.save(tmp_path / f"py.{fmt}")
    assert (tmp_path / f"py.{fmt}").read_bytes() == out.read_bytes()
    lines.save(tmp_path / "named.out", format=fmt)
    assert (tmp_path / "named.out").read_bytes() == out.read_bytes()
    if fmt == "svg":
        assert lines.to_svg().encode() == out.read_bytes()


def test_lines_hold_the_traced_coordinates_and_ids():
    skeleton = np.zeros((20, 40), bool)
    skeleton[5, 10:30] = True
    skeleton[8:18, 35] = True
    lines = rastovec.trace(skeleton, smooth=False, reduce=False)
    assert len(lines) == 2
    ends = sorted(tuple(map(tuple, line[[0, -1]])) for line in lines)
    assert ends == sorted([((10.0, 5.0), (29.0, 5.0)), ((35.0, 8.0), (35.0, 17.0))]) or \
        ends == sorted([((29.0, 5.0), (10.0, 5.0)), ((35.0, 17.0), (35.0, 8.0))])
    assert all(line.dtype == np.float64 and line.shape[1] == 2 for line in lines)
    assert lines.ids.tolist() == [1, 2]
    assert lines.widths is None and lines.z is None
    assert lines.size == (40.0, 20.0)


def test_widths_straighten_spline_select(make_drawing):
    source = make_drawing("edit.bmp", size="500x360", depth=1, seed=4)
    lines = rastovec.convert(source, line_widths=True)
    assert lines.widths is not None and len(lines.widths) == len(lines)
    assert (lines.widths > 0).any()
    chosen = lines.select(lines.ids[:3].tolist())
    assert chosen.ids.tolist() == lines.ids[:3].tolist()
    assert all(np.array_equal(chosen[i], lines[i]) for i in range(3))
    assert chosen.to_dxf() != lines.to_dxf()
    x, y = lines[0][0]
    assert len(lines.select(near=(x, y))) == 1
    count, first = len(lines), lines.ids[:2].tolist()
    assert lines.straighten(forced=True, ids=first) == 2
    assert len(lines) == count
    straight = lines.select(first)
    assert straight.ids.tolist() == first
    assert all(len(line) == 2 for line in straight)
    assert lines.spline() > 0


def test_to_shapely_gives_one_geometry_per_polyline(make_drawing):
    shapely = pytest.importorskip("shapely")
    lines = rastovec.convert(make_drawing("shapely.bmp", size="300x200", seed=5))
    shapes = lines.to_shapely()
    assert len(shapes) == len(lines)
    assert shapes[0].coords[0] == tuple(lines[0][0])


def test_an_empty_result_cannot_be_saved(tmp_path):
    lines = rastovec.convert(np.zeros((30, 30), bool))
    assert len(lines) == 0
    with pytest.raises(rastovec.Error, match="No vector data"):
        lines.save(tmp_path / "empty.dxf")
    assert not (tmp_path / "empty.dxf").exists()


def colour_map():
    """Bars of red, blue, green and black ink on white, 4 to 11 pixels wide, as RGB."""
    picture = np.full((160, 240, 3), 255, np.uint8)
    for top, height, colour in [(10, 6, (255, 0, 0)), (40, 8, (0, 0, 255)), (70, 4, (0, 160, 0)),
                                (100, 11, (0, 0, 0)), (130, 6, (235, 25, 15))]:
        picture[top:top + height, 10:200] = colour
    return picture


LAYER_CASES = [
    (["--layers-by-colour=4"], {"layers_by_colour": 4}, "COLOUR_"),
    (["--layers-by-width", "5,9"], {"layers_by_width": (5, 9)}, "WIDTH_"),
    (["--layers-by-colour=4", "--join-angle", "20"], {"layers_by_colour": 4, "join_angle": 20.0}, "COLOUR_"),
]


@pytest.mark.parametrize("cli_options,options,prefix", LAYER_CASES, ids=[" ".join(c[0]) for c in LAYER_CASES])
def test_layers_of_a_colour_map_are_the_batch_tools(run_cli, tmp_path, cli_options, options, prefix):
    source = tmp_path / "map.bmp"
    rastovec.write_bmp(source, colour_map())
    expected, stderr = cli_convert(run_cli, tmp_path, source, *cli_options)
    assert expected is not None, stderr
    lines = rastovec.convert(source, **options)
    assert lines.to_dxf().encode() == expected
    assert rastovec.convert(colour_map(), **options).to_dxf().encode() == expected
    layers = lines.layers
    assert layers is not None and len(layers) == len(lines)
    named = [layer for layer in layers if layer is not None]
    assert named and all(layer.startswith(prefix) for layer in named)
    assert len(set(named)) >= 3
    assert all(layer.encode() in expected for layer in set(named))
    assert rastovec.convert(source).layers is None


def test_trace_makes_layers_on_the_ink_it_is_given():
    ink = colour_map()
    skeleton = rastovec.thin(ink)
    plain = rastovec.trace(skeleton, layers_by_colour=4)
    assert plain.layers == [None] * len(plain)
    lines = rastovec.trace(skeleton, layers_by_colour=4, ink=ink)
    assert rastovec.convert(ink, layers_by_colour=4).to_dxf() == lines.to_dxf()
    assert len({layer for layer in lines.layers if layer}) >= 3


BAD_TRACING_OPTIONS = [
    {"prune_spurs": -1.0}, {"prune_spurs": 101.0}, {"join_angle": 181.0}, {"bridge_gaps": 1001.0},
    {"fit_arcs": -0.5}, {"layers_by_colour": 0}, {"layers_by_colour": 17}, {"layers_by_width": [4, 2]},
    {"layers_by_width": [0]}, {"layers_by_width": "x"}, {"layers_by_width": []},
]


@pytest.mark.parametrize("options", BAD_TRACING_OPTIONS, ids=[repr(o) for o in BAD_TRACING_OPTIONS])
def test_tracing_options_out_of_range_are_value_errors(options):
    ink = np.zeros((20, 20), bool)
    ink[5:15, 10] = True
    name = next(iter(options))
    for call in (rastovec.convert, rastovec.trace):
        with pytest.raises(ValueError, match=name):
            call(ink, **options)
