# The type stub names every function and method of the compiled module with the module's own
# parameters: the same names in the same order, the same keyword-only ones, the same defaults.
import ast
from pathlib import Path

import pytest

import rastovec

STUB = ast.parse((Path(rastovec.__file__).parent / "__init__.pyi").read_text())


def parameters(function):
    """(positional names, keyword-only names, defaults by name) of an ast function."""
    arguments = function.args
    positional = [a.arg for a in arguments.posonlyargs + arguments.args if a.arg != "self"]
    defaults = {}
    plain = arguments.posonlyargs + arguments.args
    for argument, default in zip(plain[len(plain) - len(arguments.defaults):], arguments.defaults):
        defaults[argument.arg] = ast.literal_eval(default)
    for argument, default in zip(arguments.kwonlyargs, arguments.kw_defaults):
        if default is not None:
            defaults[argument.arg] = ast.literal_eval(default)
    return positional, [a.arg for a in arguments.kwonlyargs], defaults


def compiled(function):
    """The parameters of a compiled function, from the signature line of its docstring."""
    line = function.__doc__.splitlines()[0].split(" -> ")[0]
    return parameters(ast.parse(f"def {line}: pass").body[0])


def stubbed():
    for node in STUB.body:
        if isinstance(node, ast.FunctionDef):
            yield node.name, getattr(rastovec, node.name), node
        elif isinstance(node, ast.ClassDef) and node.name == "Lines":
            for member in node.body:
                if isinstance(member, ast.FunctionDef) and not member.name.startswith("__") and not any(
                        isinstance(d, ast.Name) and d.id == "property" for d in member.decorator_list):
                    yield f"Lines.{member.name}", getattr(rastovec.Lines, member.name), member


STUBBED = list(stubbed())


@pytest.mark.parametrize("name,function,node", STUBBED, ids=[s[0] for s in STUBBED])
def test_the_stub_has_the_modules_parameters(name, function, node):
    if not (function.__doc__ or "").startswith(name.split(".")[-1] + "("):
        pytest.skip(f"{name} is written in Python")
    assert parameters(node) == compiled(function)


def test_the_stub_names_every_property_of_lines():
    lines_class = next(n for n in STUB.body if isinstance(n, ast.ClassDef) and n.name == "Lines")
    stubbed_properties = {m.name for m in lines_class.body if isinstance(m, ast.FunctionDef) and any(
        isinstance(d, ast.Name) and d.id == "property" for d in m.decorator_list)}
    module_properties = {n for n, v in vars(rastovec.Lines).items() if isinstance(v, property)}
    assert stubbed_properties == module_properties
    assert {"ids", "widths", "layers", "z"} <= module_properties
