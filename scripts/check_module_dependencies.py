#!/usr/bin/env python3
"""Compares the module dependencies that the build declares with the include lines of the sources.

Usage: check_module_dependencies.py <module_dependencies.txt> <source folder>

The list is written by cmake/module.cmake at configure time, one tab-separated line per module or program:
  module   <name> <folder> <DEPS and PRIVATE_DEPS> <TEST_DEPS>
  program  <name> <folder> <what it links> <source files, relative to the folder>
Lists are separated by ","; link entries that are not modules (quillet_<module>) are ignored.

A module's library sources may include only its own headers and those of the modules it links (DEPS and
PRIVATE_DEPS); its tests (*_test.cpp, and the module's headers that only tests include) also those of its
TEST_DEPS. A program's sources may include those of the modules it links. A linked module that no source
includes is an error, and so is a cycle among the modules' declared dependencies, tests included. A
test-support module (named <module>_testing, built only with the tests) sits above the modules its helpers work
on, so the tests' edges into it are left out of the cycle check; its own dependencies are not. Exits 1 with one
line per fault, 0 when everything agrees.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc")


def modules_of(entries, known):
    """The module names among link entries: quillet_<name> for a known module."""
    names = []
    for entry in entries.split(","):
        if entry.startswith("quillet_") and entry[len("quillet_"):] in known:
            names.append(entry[len("quillet_"):])
    return names


def include_prefix(folder, top):
    """How includes name a module's folder: its path below the include root "src" or "libs" ("sync/exchange/rules"
    for src/sync/exchange/rules), else its own name."""
    for root in ("src", "libs"):
        below = os.path.relpath(folder, os.path.join(top, root))
        if below != "." and not below.startswith(".."):
            return below.replace(os.sep, "/")
    return os.path.basename(folder)


class Scanner:
    """Reads include lines once per file and resolves them to files or modules."""

    def __init__(self, modules, top):
        self.modules = modules  # name -> folder
        # include prefix -> name, longest first, so that a module inside another's folder is told apart
        self.prefixes = sorted(((include_prefix(folder, top), name) for name, folder in modules.items()),
                               key=lambda item: -len(item[0]))
        self.prefix_of = {name: prefix for prefix, name in self.prefixes}
        self.cache = {}

    def includes(self, path):
        if path not in self.cache:
            with open(path, encoding="utf-8", errors="replace") as f:
                self.cache[path] = INCLUDE.findall(f.read())
        return self.cache[path]

    def module_of(self, include):
        for prefix, name in self.prefixes:
            if include.startswith(prefix + "/"):
                return name
        return None

    def local_file(self, path, include, own):
        """The file that `include` names inside the unit: `own`'s folder for "<own>/...", else beside `path`."""
        module = self.module_of(include)
        if module is not None:
            if module != own:
                return None
            candidate = os.path.join(self.modules[own], include[len(self.prefix_of[own]) + 1:])
        else:
            candidate = os.path.join(os.path.dirname(path), include)
        return os.path.normpath(candidate) if os.path.isfile(candidate) else None

    def reachable(self, starts, own):
        """`starts` and every file of the unit they include, directly or through each other."""
        seen = set()
        stack = list(starts)
        while stack:
            path = stack.pop()
            if path in seen:
                continue
            seen.add(path)
            for include in self.includes(path):
                found = self.local_file(path, include, own)
                if found is not None:
                    stack.append(found)
        return seen

    def foreign(self, files, own):
        """(file, include, module) for each include of another module."""
        for path in sorted(files):
            for include in self.includes(path):
                module = self.module_of(include)
                if module is not None and module != own:
                    yield path, include, module


def module_files(folder, other_folders):
    files = []
    for root, dirs, names in os.walk(folder):
        dirs[:] = sorted(d for d in dirs if os.path.join(root, d) not in other_folders)
        files += [os.path.join(root, n) for n in sorted(names) if n.endswith(SOURCE_ENDINGS)]
    return files


def find_cycle(graph):
    """One cycle of the graph as a list of names (first name repeated at the end), or None."""
    state = {}  # name -> 1 while on the path, 2 when done

    def visit(name, path):
        state[name] = 1
        path.append(name)
        for dep in sorted(graph.get(name, ())):
            if state.get(dep) == 1:
                return path[path.index(dep):] + [dep]
            if dep not in state:
                cycle = visit(dep, path)
                if cycle:
                    return cycle
        path.pop()
        state[name] = 2
        return None

    for name in sorted(graph):
        if name not in state:
            cycle = visit(name, [])
            if cycle:
                return cycle
    return None


def main(argv):
    if len(argv) != 3:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    list_path, top = argv[1], os.path.abspath(argv[2])
    with open(list_path, encoding="utf-8") as f:
        rows = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    modules = {row[1]: row[2] for row in rows if row[0] == "module"}
    scanner = Scanner(modules, top)
    faults = []

    def rel(path):
        return os.path.relpath(path, top)

    def check(files, own, allowed, refusal):
        used = set()
        for path, include, module in scanner.foreign(files, own):
            used.add(module)
            if module not in allowed:
                faults.append(f'{rel(path)}: includes "{include}" of module {module}, which {refusal}')
        return used

    graph = {}
    for kind, name, folder, linked, extra in rows:
        deps = modules_of(linked, modules)
        if kind == "module":
            test_deps = modules_of(extra, modules)
            graph[name] = set(deps) | {d for d in test_deps if not d.endswith("_testing")}
            files = module_files(folder, set(modules.values()) - {folder})
            tests = [p for p in files if p.endswith("_test.cpp")]
            library = [p for p in files if p.endswith((".cpp", ".cc")) and p not in tests]
            test_only = scanner.reachable(tests, name) - scanner.reachable(library, name)
            library_side = [p for p in files if p not in test_only]
            used = check(library_side, name, set(deps),
                         f"module {name} does not declare (DEPS or PRIVATE_DEPS)")
            used_by_tests = check(test_only, name, set(deps) | set(test_deps),
                                  f"the tests of module {name} do not declare (TEST_DEPS)")
            for dep in deps:
                if dep not in used:
                    where = "; only its tests do (TEST_DEPS)" if dep in used_by_tests else ""
                    faults.append(f'{rel(folder)}: module {name} declares module {dep}, but none of its library '
                                  f'sources includes "{scanner.prefix_of[dep]}/..."{where}')
            for dep in test_deps:
                if dep in deps:
                    faults.append(f"{rel(folder)}: module {name} declares module {dep} twice (TEST_DEPS too)")
                elif dep not in used_by_tests:
                    faults.append(f'{rel(folder)}: module {name} declares module {dep} in TEST_DEPS, but none '
                                  f'of its tests includes "{scanner.prefix_of[dep]}/..."')
        else:
            sources = [os.path.normpath(os.path.join(folder, s)) for s in extra.split(",") if s]
            files = scanner.reachable(sources, None)
            used = check(files, None, set(deps), f"program {name} does not link")
            for dep in deps:
                if dep not in used:
                    faults.append(f'{rel(folder)}: program {name} links module {dep}, but none of its sources '
                                  f'includes "{scanner.prefix_of[dep]}/..."')

    cycle = find_cycle(graph)
    if cycle:
        faults.append("module dependencies form a cycle (tests included): " + " -> ".join(cycle))

    for fault in faults:
        print(fault)
    if faults:
        print(f"module dependencies: {len(faults)} mismatch(es) between declared dependencies and includes")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
