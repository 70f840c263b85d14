#!/usr/bin/env python3
"""Puts the sources of a unity build into batches whose files clash nowhere.

A unity build compiles the files of a batch as one translation unit, so two
files that each define a name for themselves (a helper in an unnamed
namespace, a file-local class or constant, a namespace alias, a macro), or a
file-local name and a name that a header of another file defines, cannot
share a batch. This reads the file-scope definitions (lines that start in
column 0, as this project lays code out) of every source and of the project
headers it includes, directly or not; a name means the same thing in two
files only when it comes from the same header. It fills batches of at most
SIZE files in the order given, each file going into the first batch where
none of its names means something else. Prints "<batch> <source>" lines.

Usage: unity_groups.py SIZE INCLUDE_ROOT... -- SOURCE...
"""
import re
import sys
from pathlib import Path

DEFINITION = [
    re.compile(r"^(?:template\s*<.*>\s*)?(?:class|struct|union|enum(?:\s+class)?)\s+(\w+)\s*(?:final\s*)?[:{]"),
    re.compile(r"^using\s+(\w+)\s*="),
    re.compile(r"^namespace\s+(\w+)\s*="),
    re.compile(r"^#define\s+(\w+)"),
    # functions and variables: a type, then the name, then ( = { or [
    re.compile(r"^(?!return\b|namespace\b|using\b|if\b|for\b|while\b|switch\b|TEST|#)"
               r"[\w:<>,\s\*&\[\]]*?[\s\*&](\w+)\s*(?:\(|=|\{|\[)"),
]
INCLUDE = re.compile(r'^#include\s+"([^"]+)"')
GTEST = re.compile(r"^#include\s+<gtest/")
GTEST_HEADER = "<gtest>"  # stands for GoogleTest's global namespace testing
# A namespace inside tna (tna::testing) hides a global one (GoogleTest's):
# the same namespace wherever it is opened, another than the global one.
NESTED_NAMESPACE = re.compile(r"^namespace\s+tna::(?:\w+::)*(\w+)\s*\{")
# A using-declaration brings a name into the enclosing namespace: the same
# name in every file that declares it so.
USING_DECLARATION = re.compile(r"^using\s+((?:\w+::)+(\w+))\s*;")


def scan(path):
    """The names a file defines (name -> where it comes from; None for the
    file itself) and the project headers it includes."""
    names, includes = {}, []
    for line in Path(path).read_text(errors="replace").splitlines():
        m = INCLUDE.match(line)
        if m:
            includes.append(m.group(1))
            continue
        if GTEST.match(line):
            includes.append(GTEST_HEADER)
            continue
        if not line or line[0] in " \t}/)":
            continue
        m = NESTED_NAMESPACE.match(line)
        if m:
            names[m.group(1)] = "namespace tna::" + m.group(1)
            continue
        m = USING_DECLARATION.match(line)
        if m:
            names[m.group(2)] = "using " + m.group(1)
            continue
        for pattern in DEFINITION:
            m = pattern.match(line)
            if m:
                names.setdefault(m.group(1), None)
                break
    names.pop("main", None)
    return names, includes


def main(argv):
    split = argv.index("--")
    size, roots, sources = int(argv[0]), [Path(r) for r in argv[1:split]], argv[split + 1:]
    cache = {}

    def scanned(path):
        if path not in cache:
            cache[path] = scan(path)
        return cache[path]

    def resolve(name, here):
        for base in [here.parent] + roots:
            candidate = (base / name).resolve()
            if candidate.is_file():
                return candidate
        return None

    def meanings(source):
        """name -> the file that defines it, for a source and its headers."""
        seen, stack, meaning = set(), [Path(source).resolve()], {}
        while stack:
            path = stack.pop()
            if path in seen:
                continue
            seen.add(path)
            names, includes = scanned(path)
            for n, origin in names.items():
                meaning.setdefault(n, set()).add(origin or path)
            for name in includes:
                if name == GTEST_HEADER:
                    meaning.setdefault("testing", set()).add(GTEST_HEADER)
                    continue
                header = resolve(name, path)
                if header:
                    stack.append(header)
        # A source's definition of a name a header declares is that name.
        own = Path(source).resolve()
        return {n: (files - {own} or files) for n, files in meaning.items()}

    batches = []  # [meanings, count]
    for source in sources:
        own = meanings(source)
        for number, batch in enumerate(batches):
            if batch[1] < size and all(batch[0].get(n, files) == files for n, files in own.items()):
                break
        else:
            number = len(batches)
            batches.append([{}, 0])
        batches[number][0].update(own)
        batches[number][1] += 1
        print(number, source)


if __name__ == "__main__":
    main(sys.argv[1:])
