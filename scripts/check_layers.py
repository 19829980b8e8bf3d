#!/usr/bin/env python3
"""Checks that no source includes a module above its own: the layers of README.md's layout.

Exit code 1 lists every climbing include. Tests and test support may include anything.
"""
import pathlib
import re
import sys

# What each module may include besides itself (system and Qt headers are not checked).
STAGES = ["prehledy/params", "prehledy/collate", "prehledy/render", "prehledy/export"]
BELOW_STAGES = ["prehledy/base", "prehledy/ui", "engine", "db", "common"]
ALLOWED = {
    "common": [],
    "db": ["common"],
    "engine": ["db", "common"],  # db only through the adapter engine/db_source
    "prehledy/ui": ["common"],
    "prehledy/base": ["prehledy/ui", "db", "common"],
    **{stage: BELOW_STAGES for stage in STAGES},
    "prehledy/editor": STAGES + BELOW_STAGES,
    "prehledy/run": ["prehledy/editor"] + STAGES + BELOW_STAGES,
    "prehledy/check": ["prehledy/run", "prehledy/editor"] + STAGES + BELOW_STAGES,
    "prehledy/catalogue": BELOW_STAGES,
    "prehledy/startup": ["prehledy/catalogue", "prehledy/check", "prehledy/run", "prehledy/editor"]
    + STAGES
    + BELOW_STAGES,
    "Tdranel": ["engine", "db", "common"],
    "firmlook": ["common"],
}
DB_IN_ENGINE = {"engine/db_source.h", "engine/db_source.cpp"}


def module_of(path: str):
    best = None
    for module in ALLOWED:
        if path == module or path.startswith(module + "/"):
            if best is None or len(module) > len(best):
                best = module
    return best


def main() -> int:
    root = pathlib.Path(__file__).resolve().parent.parent
    include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
    problems = []
    for source in sorted(root.rglob("*")):
        if source.suffix not in (".cpp", ".h") or not source.is_file():
            continue
        rel = source.relative_to(root).as_posix()
        if rel.startswith("build") or "/tests/" in rel or "tests_e2e/" in rel:
            continue
        own = module_of(rel)
        if own is None:
            continue
        for number, line in enumerate(source.read_text(encoding="utf-8").splitlines(), 1):
            m = include.match(line)
            if not m:
                continue
            target = module_of(m.group(1))
            if target is None or target == own or target in ALLOWED[own]:
                if own == "engine" and target == "db" and rel not in DB_IN_ENGINE:
                    problems.append(f"{rel}:{number}: {m.group(1)} (only the db adapter)")
                continue
            problems.append(f"{rel}:{number}: {m.group(1)} climbs from {own} to {target}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
