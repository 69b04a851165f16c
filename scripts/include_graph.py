#!/usr/bin/env python3
"""The folder graph of the code, drawn from its #include lines, and the rules it must keep.

    scripts/include_graph.py [--root DIR]        check; exit 1 naming every arrow that breaks a rule
    scripts/include_graph.py --dot [--root DIR]  the graph in Graphviz form, arrows counted

Rules (docs/architecture.md):
  - The layers stack engine < monetization < game < app; an include may only point down or stay
    in its own layer. tests/, bench/, fuzz/ and tools/ sit above them all.
  - Inside the engine the folders stack too: platform < core < audio, physics, input < render <
    data < ui < the engine's own top folder (Runtime, AppLifecycle). An include may only point to a
    lower folder; folders on one level do not include each other.
  - Inside the game the folders stack as well: core < world < enemies < flow < ui < the game's
    own top folder (GameRegistry, FrameTrace). An include may only point to a lower folder.
  - No cycle between any two folders of the engine or of the game, nor between layers.
"""
import argparse
import os
import re
import sys

LAYERS = ["engine", "monetization", "game", "app"]
ABOVE = ["tests", "bench", "fuzz", "tools"]  # users of the layers, never included by them
ENGINE_LEVELS = {
    "engine/platform": 0,
    "engine/core": 1,
    "engine/audio": 2,
    "engine/physics": 2,
    "engine/input": 2,
    "engine/render": 3,
    "engine/data": 4,
    "engine/ui": 5,
    "engine": 6,
}
GAME_LEVELS = {
    "game/core": 0,
    "game/world": 1,
    "game/enemies": 2,
    "game/flow": 3,
    "game/ui": 4,
    "game": 5,
}
FOLDER_LEVELS = {"engine": (ENGINE_LEVELS, "engine's"), "game": (GAME_LEVELS, "game's")}
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"([^"]+)"', re.M)
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".inl")


def folder_of(path):
    """The node a file belongs to: its folder under src/, or its top folder outside it."""
    parts = path.split("/")
    if parts[0] == "src":
        return "/".join(parts[1:-1])
    if parts[0] == "tools" and len(parts) > 2:
        return "tools/" + parts[1]
    return parts[0]


def layer_of(node):
    return node.split("/")[0]


def read_edges(root):
    """{(from, to): [(file, line, include)]} for every include between two different folders."""
    edges = {}
    for top in ["src"] + ABOVE:
        base = os.path.join(root, top)
        for dirpath, _, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                src = folder_of(rel)
                with open(full, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for m in INCLUDE.finditer(text):
                    inc = m.group(1)
                    if inc.split("/")[0] not in LAYERS:
                        continue  # a file beside it, or a tool's own header
                    dst = "/".join(inc.split("/")[:-1])
                    if dst == src:
                        continue
                    line = text.count("\n", 0, m.start()) + 1
                    edges.setdefault((src, dst), []).append((rel, line, inc))
    return edges


def broken_rules(edges):
    faults = []
    for (src, dst), where in sorted(edges.items()):
        why = None
        a, b = layer_of(src), layer_of(dst)
        if a in LAYERS and b in LAYERS:
            if LAYERS.index(b) > LAYERS.index(a):
                why = f"the {a} layer includes the {b} layer above it"
            elif a == b and a in FOLDER_LEVELS:
                levels, whose = FOLDER_LEVELS[a]
                la, lb = levels.get(src), levels.get(dst)
                if la is None or lb is None:
                    why = f"{src if la is None else dst} has no level among the {whose} folders"
                elif lb >= la:
                    way = "beside" if lb == la else "above"
                    why = f"{src} includes {dst}, {way} it"
        if why:
            for rel, line, inc in where:
                faults.append(f'{rel}:{line}: #include "{inc}": {why}')
    return faults


def cycles(edges, nodes):
    """Strongly connected groups of more than one node (Tarjan), each sorted."""
    graph = {n: sorted({d for (s, d) in edges if s == n and d in nodes}) for n in nodes}
    index, low, stack, on, out = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in graph[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                out.append(sorted(group))

    for n in sorted(nodes):
        if n not in index:
            visit(n)
    return sorted(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    ap.add_argument("--dot", action="store_true", help="print the graph for Graphviz")
    args = ap.parse_args()
    edges = read_edges(args.root)
    nodes = {n for e in edges for n in e}

    if args.dot:
        print("digraph includes {\n  rankdir=BT;")
        for (src, dst), where in sorted(edges.items()):
            print(f'  "{src}" -> "{dst}" [label={len(where)}];')
        print("}")
        return 0

    faults = broken_rules(edges)
    layer_edges = {}
    for src, dst in edges:
        if layer_of(src) != layer_of(dst):
            layer_edges.setdefault((layer_of(src), layer_of(dst)), []).append(None)
    checked = [n for n in nodes if layer_of(n) in FOLDER_LEVELS]
    for group in cycles(edges, set(checked)) + cycles(layer_edges, set(LAYERS)):
        faults.append("folders in a cycle: " + " -> ".join(group))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) break the layering (docs/architecture.md)")
        return 1
    print(f"{sum(len(w) for w in edges.values())} includes between {len(nodes)} folders keep the layering")
    return 0


if __name__ == "__main__":
    sys.exit(main())
