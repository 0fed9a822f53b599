"""The return types of the host functions a module calls, as their declarations give them.

GCC's names carry no return type (MSVC's do), so a small unit asks the compiler: for each
function it instantiates a template on the type that a pointer to the function returns, and the
names of those instantiations spell the types."""

import re

import host_symbols

PROBE = "flycue_return_probe"
PROBE_HEAD = f"""
namespace {PROBE} {{
template <class... P> struct Member {{
    template <class R, class C> static R of(R (C::*)(P...));
}};
template <class... P> struct ConstMember {{
    template <class R, class C> static R of(R (C::*)(P...) const);
}};
template <int N, class T> void returns() {{}}
"""
PROBED = re.compile(rf"^void {PROBE}::returns<(\d+), (.*)>\(\)$")
BRACKETS = {"<": ">", "(": ")", "[": "]"}


def split_parameters(text):
    """The parameter types of a parameter list, split at its top-level commas."""
    parts, depth, start = [], 0, 0
    for index, char in enumerate(text):
        if char in BRACKETS:
            depth += 1
        elif char in BRACKETS.values():
            depth -= 1
        elif char == "," and depth == 0:
            parts.append(text[start:index].strip())
            start = index + 1
    last = text[start:].strip()
    return parts + [last] if last else parts


def parse_member(demangled):
    """`CameraWrapper::SetFOV(float) const` as GCC demangles it -> (class, name, parameter
    types, const); None for a constructor or a destructor, which return nothing."""
    text = demangled.strip()
    const = text.endswith(" const")
    if const:
        text = text[: -len(" const")]
    klass, _, rest = text.partition("::")
    if not rest.endswith(")"):
        return None
    # The parameter list is the last bracketed group: a name may hold brackets (operator()).
    depth = 0
    for open_at in range(len(rest) - 1, -1, -1):
        if rest[open_at] == ")":
            depth += 1
        elif rest[open_at] == "(":
            depth -= 1
            if depth == 0:
                break
    name = re.sub(r"\[abi:\w+\]", "", rest[:open_at])
    if name in (klass, "~" + klass):
        return None
    return klass, name, split_parameters(rest[open_at + 1 : -1]), const


def probe_source(headers, calls):
    """A unit that includes the headers and instantiates one probe per call (GCC's demangled
    text) that returns something; and the calls in the order of their probes."""
    lines = ["#include <filesystem>"] + [f'#include "{header}"' for header in headers]
    lines.append(PROBE_HEAD)
    probed = []
    for call in sorted(calls):
        member = parse_member(call)
        if member is None:
            continue
        klass, name, parameters, const = member
        holder = "ConstMember" if const else "Member"
        lines.append(f"template void returns<{len(probed)}, "
                     f"decltype({holder}<{', '.join(parameters)}>::of(&{klass}::{name}))>();")
        probed.append(call)
    lines.append(f"}}  // namespace {PROBE}")
    return "\n".join(lines) + "\n", probed


def read_probes(demangled_names, probed):
    """Each probed call's return type, normalised as host_symbols.normalise spells types."""
    returns = {}
    for text in demangled_names:
        match = PROBED.match(text.strip())
        if match:
            returns[probed[int(match.group(1))]] = host_symbols.normalise(match.group(2))
    return returns


def included_headers(texts):
    """The SDK headers (`bakkesmod/...`) the module's files include, each once, sorted."""
    found = set()
    for text in texts:
        found.update(re.findall(r'^\s*#\s*include\s*[<"](bakkesmod/[^">]+)[">]', text,
                                re.MULTILINE))
    return sorted(found)
