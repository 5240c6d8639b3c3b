#!/usr/bin/env python3
"""Tests of check_module_dependencies.py on small trees of modules written to a temporary folder."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_module_dependencies  # noqa: E402

# A clean tree: `low` stands alone; `mid` uses low in its library and `extra` only in its tests (through a header
# that only its tests include); the program `tool` includes mid through a header of its own.
CLEAN = {
    "src/low/low.h": "#pragma once\n",
    "src/low/low.cpp": '#include "low/low.h"\n',
    "src/extra/extra.h": "#pragma once\n",
    "src/mid/mid.h": '#pragma once\n#include "low/low.h"\n',
    "src/mid/mid.cpp": '#include "mid/mid.h"\n',
    "src/mid/test_support.h": '#pragma once\n#include "extra/extra.h"\n',
    "src/mid/mid_test.cpp": '#include "mid/mid.h"\n#include "mid/test_support.h"\n',
    "apps/tool/main.cpp": '#include "tool.h"\n',
    "apps/tool/tool.h": '#include "mid/mid.h"\n',
}
CLEAN_LIST = [
    ("module", "low", "src/low", "", ""),
    ("module", "extra", "src/extra", "", ""),
    ("module", "mid", "src/mid", "quillet_low,PkgConfig::RE2", "quillet_extra"),
    ("program", "tool", "apps/tool", "quillet_mid", "main.cpp"),
]


def with_row(rows, name, **changes):
    fields = ("kind", "name", "folder", "linked", "extra")
    return [tuple(changes.get(f, v) for f, v in zip(fields, row)) if row[1] == name else row for row in rows]


class CheckModuleDependencies(unittest.TestCase):
    def run_check(self, files, rows):
        with tempfile.TemporaryDirectory() as top:
            for path, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(top, path)), exist_ok=True)
                with open(os.path.join(top, path), "w", encoding="utf-8") as f:
                    f.write(text)
            list_path = os.path.join(top, "module_dependencies.txt")
            with open(list_path, "w", encoding="utf-8") as f:
                for kind, name, folder, linked, extra in rows:
                    f.write("\t".join((kind, name, os.path.join(top, folder), linked, extra)) + "\n")
            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                code = check_module_dependencies.main(["check", list_path, top])
        return code, out.getvalue().splitlines()

    def test_faults(self):
        cases = [
            ("clean tree", CLEAN, CLEAN_LIST, []),
            ("library includes an undeclared module",
             {**CLEAN, "src/mid/more.cpp": '#include "extra/extra.h"\n'}, CLEAN_LIST,
             ['src/mid/more.cpp: includes "extra/extra.h" of module extra, which module mid does not declare '
              "(DEPS or PRIVATE_DEPS)"]),
            ("a header that the library includes is library code",
             {**CLEAN, "src/mid/mid.cpp": '#include "mid/mid.h"\n#include "mid/test_support.h"\n'}, CLEAN_LIST,
             ['src/mid/test_support.h: includes "extra/extra.h" of module extra, which module mid does not declare '
              "(DEPS or PRIVATE_DEPS)",
              'src/mid: module mid declares module extra in TEST_DEPS, but none of its tests includes "extra/..."']),
            ("test includes a module it does not link",
             {**CLEAN, "src/low/low_test.cpp": '#include "mid/mid.h"\n'}, CLEAN_LIST,
             ['src/low/low_test.cpp: includes "mid/mid.h" of module mid, which the tests of module low do not '
              "declare (TEST_DEPS)"]),
            ("declared dependency only the tests include",
             CLEAN, with_row(CLEAN_LIST, "mid", linked="quillet_low,quillet_extra", extra=""),
             ['src/mid: module mid declares module extra, but none of its library sources includes "extra/..."; '
              "only its tests do (TEST_DEPS)"]),
            ("a dependency declared twice",
             CLEAN, with_row(CLEAN_LIST, "mid", extra="quillet_extra,quillet_low"),
             ["src/mid: module mid declares module low twice (TEST_DEPS too)"]),
            ("cycle through the tests",
             {**CLEAN, "src/low/low_test.cpp": '#include "mid/mid.h"\n'},
             with_row(CLEAN_LIST, "low", extra="quillet_mid"),
             ["module dependencies form a cycle (tests included): low -> mid -> low"]),
            ("a test-support module above the module whose tests use it is no cycle",
             {**CLEAN, "src/low_testing/support.h": '#pragma once\n#include "low/low.h"\n',
              "src/low/low_test.cpp": '#include "low_testing/support.h"\n'},
             with_row(CLEAN_LIST, "low", extra="quillet_low_testing") + [("module", "low_testing", "src/low_testing",
                                                                          "quillet_low", "")],
             []),
            ("modules in nested folders are named by their whole folder",
             {**CLEAN, "src/outer/inner/inner.h": "#pragma once\n",
              "src/outer/near/near.cpp": '#include "outer/near/near.h"\n#include "outer/inner/inner.h"\n',
              "src/outer/near/near.h": "#pragma once\n"},
             CLEAN_LIST + [("module", "outer_inner", "src/outer/inner", "", ""),
                           ("module", "outer_near", "src/outer/near", "quillet_outer_inner", "")],
             []),
            ("a nested module used without being declared",
             {**CLEAN, "src/outer/inner/inner.h": "#pragma once\n",
              "src/outer/near/near.cpp": '#include "outer/inner/inner.h"\n'},
             CLEAN_LIST + [("module", "outer_inner", "src/outer/inner", "", ""),
                           ("module", "outer_near", "src/outer/near", "quillet_low", "")],
             ['src/outer/near/near.cpp: includes "outer/inner/inner.h" of module outer_inner, which module '
              "outer_near does not declare (DEPS or PRIVATE_DEPS)",
              'src/outer/near: module outer_near declares module low, but none of its library sources includes '
              '"low/..."']),
            ("program includes a module it does not link",
             {**CLEAN, "apps/tool/tool.h": '#include "mid/mid.h"\n#include "low/low.h"\n'}, CLEAN_LIST,
             ['apps/tool/tool.h: includes "low/low.h" of module low, which program tool does not link']),
            ("program links a module it does not include",
             {**CLEAN, "apps/tool/tool.h": ""}, CLEAN_LIST,
             ['apps/tool: program tool links module mid, but none of its sources includes "mid/..."']),
        ]
        for name, files, rows, expected in cases:
            with self.subTest(name):
                code, lines = self.run_check(files, rows)
                self.assertEqual(lines[:-1] if expected else lines, expected)
                self.assertEqual(code, 1 if expected else 0)


if __name__ == "__main__":
    unittest.main()
