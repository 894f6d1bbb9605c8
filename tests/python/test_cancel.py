# The progress callable: told the fraction and the stage while a call works, its False return
# or exception cancels the call, and a KeyboardInterrupt (a real SIGINT) cancels it with
# rastovec.Cancelled; a cancelled call leaves the next one as it would have been.
import os
import signal

import numpy as np
import pytest

import rastovec


@pytest.fixture(scope="module")
def ink(make_drawing):
    return rastovec.read(make_drawing("cancel.bmp", size="1800x1300", depth=1, seed=6)) < 170


CALLS = {
    "thin": lambda ink, **kw: rastovec.thin(ink, threads=1, **kw),
    "trace": lambda ink, **kw: rastovec.trace(rastovec.thin(ink), threads=1, **kw),
    "convert": lambda ink, **kw: rastovec.convert(ink, threads=1, **kw),
    "canny": lambda ink, **kw: rastovec.canny(ink, threads=1, **kw),
}


class Recorder:
    def __init__(self, answer=None, action=None):
        self.calls = []
        self.answer = answer
        self.action = action

    def __call__(self, fraction, stage):
        self.calls.append((fraction, stage))
        if self.action:
            self.action()
        return self.answer


@pytest.mark.parametrize("name", sorted(CALLS))
def test_progress_hears_fractions_and_stages_and_changes_nothing(ink, name):
    recorder = Recorder()
    result = CALLS[name](ink, progress=recorder)
    assert recorder.calls, "the call polled no progress"
    assert all(0.0 <= f <= 1.0 and isinstance(s, str) and s for f, s in recorder.calls)
    plain = CALLS[name](ink)
    if name in ("trace", "convert"):
        assert result.to_dxf() == plain.to_dxf()
    else:
        assert np.array_equal(result, plain)


@pytest.mark.parametrize("name", sorted(CALLS))
def test_false_cancels_at_once(ink, name):
    recorder = Recorder(answer=False)
    with pytest.raises(rastovec.Cancelled):
        CALLS[name](ink, progress=recorder)
    assert len(recorder.calls) == 1


def test_an_exception_of_the_callable_comes_out_as_it_is(ink):
    def fail():
        raise LookupError("from the callable")

    with pytest.raises(LookupError, match="from the callable"):
        rastovec.convert(ink, threads=1, progress=Recorder(action=fail))


def interrupt_raised():
    raise KeyboardInterrupt


def interrupt_signalled():
    signal.raise_signal(signal.SIGINT)  # handled before it returns


@pytest.mark.parametrize("action", [interrupt_raised, interrupt_signalled], ids=["raised", "SIGINT"])
@pytest.mark.parametrize("name", ["thin", "convert"])
def test_a_keyboard_interrupt_cancels(ink, name, action):
    recorder = Recorder(action=action)
    with pytest.raises(rastovec.Cancelled) as raised:
        CALLS[name](ink, progress=recorder)
    assert isinstance(raised.value.__cause__, KeyboardInterrupt)
    assert len(recorder.calls) == 1


def test_a_sigint_from_another_thread_cancels_the_running_call(make_drawing):
    # The signal arrives while the call runs with the GIL released: the module's next poll runs
    # Python's handler, before it would call the callable again.
    import threading

    big = rastovec.read(make_drawing("cancel-big.bmp", size="3000x2200", depth=1, seed=7)) < 170
    polled = threading.Event()
    sender = threading.Thread(target=lambda: polled.wait() and os.kill(os.getpid(), signal.SIGINT))
    sender.start()
    recorder = Recorder(action=polled.set)
    try:
        with pytest.raises(rastovec.Cancelled) as raised:
            rastovec.convert(big, threads=1, progress=recorder)
    finally:
        polled.set()
        sender.join()
    assert isinstance(raised.value.__cause__, KeyboardInterrupt)


def test_a_cancelled_call_leaves_the_next_one_unchanged(ink):
    expected = rastovec.convert(ink, threads=2).to_dxf()
    with pytest.raises(rastovec.Cancelled):
        rastovec.convert(ink, threads=2, progress=lambda f, s: False)
    assert rastovec.convert(ink, threads=2).to_dxf() == expected
