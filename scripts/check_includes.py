#!/usr/bin/env python3
"""Fails when a source file includes across the folder rule.

Usage: check_includes.py SOURCE_DIR RULE...
Each RULE is "folder:dep1;dep2;..." as CMakeLists.txt's tarvo_subsystem
records it: files of src/<folder>/ may include their own folder and the
folders it depends on (directly or through them), nothing else of src/.
src/main.cpp may include anything; tools/k3sim includes nothing of src/.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def closure(rules):
    allowed = {}

    def visit(name, seen):
        if name in allowed:
            return allowed[name]
        result = set()
        for dep in rules.get(name, ()):
            if dep in seen:
                continue
            result.add(dep)
            result |= visit(dep, seen | {dep})
        allowed[name] = result
        return result

    for name in rules:
        visit(name, {name})
    return allowed


def main():
    root = sys.argv[1]
    rules = {}
    for rule in sys.argv[2:]:
        name, _, deps = rule.partition(":")
        rules[name] = [d for d in deps.replace(",", ";").split(";") if d]
    allowed = closure(rules)
    src = os.path.join(root, "src")
    folders = {d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d))}
    faults = []

    def check(path, folder, may):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for inc in INCLUDE.findall(text):
            top = inc.split("/", 1)[0] if "/" in inc else None
            if top is None or top == folder:
                continue
            if top in folders or top == "k3sim":
                if top not in may:
                    faults.append(f"{os.path.relpath(path, root)}: includes \"{inc}\"")

    for folder in sorted(folders):
        if folder not in rules:
            faults.append(f"src/{folder}/: no tarvo_subsystem() line in CMakeLists.txt")
            continue
        for dirpath, _, files in os.walk(os.path.join(src, folder)):
            for name in files:
                if name.endswith((".h", ".cpp")):
                    check(os.path.join(dirpath, name), folder, allowed[folder])
    tools = os.path.join(root, "tools", "k3sim")
    if os.path.isdir(tools):
        for name in os.listdir(tools):
            if name.endswith((".h", ".cpp")):
                check(os.path.join(tools, name), "k3sim", set())

    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) across the folder rule")
        return 1
    print("includes follow the folder rule")
    return 0


if __name__ == "__main__":
    sys.exit(main())
