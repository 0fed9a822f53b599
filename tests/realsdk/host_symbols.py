"""The host functions a module calls and those the platform's import library offers, as
comparable texts: `Class::name(parameter types)` with trailing qualifiers, whichever compiler's
names they were read from. GCC's names carry no return type: the library's come beside its
names here, the module's from the declarations (return_types.py)."""

import re
import subprocess

# A call into one of the host's wrapper classes (their names all end in "Wrapper").
WRAPPER_MEMBER = re.compile(r"^[A-Za-z_]\w*Wrapper::")


def normalise(signature):
    """One spelling for both demanglers: no class-keys, calling conventions or spaces, the
    library's inline namespaces dropped, MSVC's fixed-width integers named as GCC names them."""
    text = re.sub(r"\b(class|struct|enum|union) ", "", signature)
    text = text.replace("__cdecl", "").replace("__ptr64", "")
    text = text.replace("unsigned __int64", "unsigned long long").replace("__int64", "long long")
    text = re.sub(r"\b__cxx11::", "", text)
    text = re.sub(r"\[abi:\w+\]", "", text)
    text = text.replace(" ", "")
    return text.replace("(void)", "()")


def msvc_signature(demangled):
    """`public: float __cdecl ReplayServerWrapper::GetReplayTimeElapsed(void)` ->
    (`ReplayServerWrapper::GetReplayTimeElapsed()`, `float`), the return type empty for a
    constructor or destructor; None for anything but a member function."""
    text = re.sub(r"^(public|protected|private): ", "", demangled)
    text = re.sub(r"^(static|virtual) ", "", text)
    # The function's own calling convention comes first: later ones are its parameters'.
    marker = text.find("__cdecl ")
    if marker < 0:
        return None
    return normalise(text[marker + len("__cdecl "):]), normalise(text[:marker])


def msvc_member(demangled):
    """The member function alone, as msvc_signature reads it; None as there."""
    signature = msvc_signature(demangled)
    return signature[0] if signature else None


def run(command, data=None):
    result = subprocess.run(command, input=data, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed: {result.stderr.strip()}")
    return result.stdout


def import_library_members(llvm_nm, llvm_undname, library):
    """Every wrapper-class member function the import library defines, with its return type."""
    names = set()
    for line in run([llvm_nm, library]).splitlines():
        fields = line.split()
        if len(fields) >= 2 and fields[-1].startswith("?") and fields[-2] == "T":
            names.add(fields[-1])
    members = {}
    # llvm-undname prints each name, then its demangling, then a blank line.
    lines = run([llvm_undname], "\n".join(sorted(names)) + "\n").splitlines()
    for line in lines:
        if line.startswith("?") or not line.strip():
            continue
        signature = msvc_signature(line)
        if signature and WRAPPER_MEMBER.match(signature[0]):
            members[signature[0]] = signature[1]
    return members


def object_calls(nm, cxxfilt, obj):
    """The wrapper-class member functions an object file calls but does not define."""
    return set(object_call_texts(nm, cxxfilt, obj))


def object_call_texts(nm, cxxfilt, obj):
    """Those functions, each with the text GCC demangles it to (which still compiles)."""
    mangled = []
    for line in run([nm, "-u", obj]).splitlines():
        name = line.split()[-1]
        if name.startswith("__imp_"):
            name = name[len("__imp_"):]
        if name.startswith("_Z"):
            mangled.append(name)
    if not mangled:
        return {}
    demangled = run([cxxfilt], "\n".join(mangled) + "\n").splitlines()
    calls = {}
    for text in demangled:
        member = normalise(text)
        if WRAPPER_MEMBER.match(member):
            calls[member] = text
    return calls


def defined_names(nm, cxxfilt, obj):
    """The demangled names of what an object file defines."""
    names = [line.split()[-1] for line in run([nm, "--defined-only", obj]).splitlines()
             if line.strip()]
    return run([cxxfilt], "\n".join(names) + "\n").splitlines() if names else []
