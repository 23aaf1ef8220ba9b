#!/usr/bin/env python3
"""Checks that the folders under src/ include one another in one direction.

Each folder is a layer and may include only itself and the layers below it.
Prints every include that breaks the order, or a cycle in the folder graph,
and exits 1; exits 0 when the tree keeps to the order. Usage:

    python3 scripts/check-layers.py [--graph]

--graph also prints the folder-level include graph (edges and counts).
"""
import os
import re
import sys

# Each layer and the layers it may use (directly or not).
BELOW = {
    "text": [],
    "platform": ["text"],
    "model": ["platform", "text"],
    "analysis": ["model", "platform", "text"],
    "run": ["analysis", "model", "platform", "text"],
    "settings": ["model", "platform", "text"],
    "ui": ["run", "settings", "analysis", "model", "platform", "text"],
    "diag": ["run", "analysis", "model", "platform", "text"],
    "baseline": ["text"],  # plain computation: no platform, no run
    "cli": ["ui", "diag", "baseline", "run", "settings", "analysis", "model",
            "platform", "text"],
    "app": ["cli", "ui", "diag", "baseline", "run", "settings", "analysis",
            "model", "platform", "text"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/[^"]+"', re.M)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                        "src")
    edges = {}
    faults = []
    for folder in sorted(os.listdir(root)):
        path = os.path.join(root, folder)
        if not os.path.isdir(path):
            continue
        if folder not in BELOW:
            faults.append(f"src/{folder}: a folder that is no known layer")
            continue
        for name in sorted(os.listdir(path)):
            if not name.endswith((".h", ".cc")):
                continue
            with open(os.path.join(path, name), encoding="utf-8") as f:
                text = f.read()
            for target in INCLUDE.findall(text):
                if target == folder:
                    continue
                edges[(folder, target)] = edges.get((folder, target), 0) + 1
                if target not in BELOW[folder]:
                    faults.append(f"src/{folder}/{name} includes {target}/: "
                                  f"{folder} may use only "
                                  f"{', '.join(BELOW[folder]) or 'nothing'}")
    if "--graph" in sys.argv:
        for (a, b), n in sorted(edges.items()):
            print(f"{a} -> {b} ({n})")
    cycle = find_cycle(edges)
    if cycle:
        faults.append("cycle: " + " -> ".join(cycle))
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        return 1
    print(f"layers: {len(edges)} folder edges, no cycle, order kept")
    return 0


def find_cycle(edges):
    graph = {}
    for a, b in edges:
        graph.setdefault(a, []).append(b)
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in graph.get(node, []):
            if state.get(nxt) == 1:
                return stack[stack.index(nxt):] + [nxt]
            if state.get(nxt) is None:
                found = visit(nxt)
                if found:
                    return found
        state[node] = 2
        stack.pop()
        return None

    for node in sorted(graph):
        if state.get(node) is None:
            found = visit(node)
            if found:
                return found
    return None


if __name__ == "__main__":
    sys.exit(main())
