#!/usr/bin/env python3
"""Lists the PascalCase function declarations in the tree's headers; fails when there is one.

usage: check-names.py [TREE]

Members and functions are camelCase (docs/naming.md). Looked at: every function declared in a
class, struct or namespace body of a *.h under TREE (not build*/), constructors, destructors and
operators aside. Not counted: macros (all capitals, such as Q_OBJECT), declarations marked
`override` (what is left PascalCase there is another library's virtual, as Google Benchmark's
ReportRuns), and calls in default member initialisers. Exit status 1 when something is listed.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cxxtokens  # noqa: E402

TOKEN = re.compile(r"[A-Za-z_][A-Za-z_0-9]*|::|->|[^\sA-Za-z_0-9]")
# What may come just before a declared function's name: its return type's end, or a specifier.
BEFORE_NAME = re.compile(r"[A-Za-z_][A-Za-z_0-9]*|[>*&]")
NOT_TYPE = {"return", "new", "delete", "throw", "case", "else", "co_return", "emit", "Q_EMIT",
            "sizeof", "typeid", "decltype", "alignof"}


def tokens(text):
    out = []
    for kind, a, b in cxxtokens.pieces(text):
        if kind != "code":
            continue
        chunk = text[a:b]
        # preprocessor lines are not declarations
        chunk = re.sub(r"(?m)^[ \t]*#.*(?:\\\n.*)*", lambda m: " " * len(m.group(0)), chunk)
        for m in TOKEN.finditer(chunk):
            out.append((m.group(0), a + m.start()))
    return out


def findings(path, text):
    toks = tokens(text)
    stack = []  # brace kinds: 'class', 'namespace', 'other'
    classes = []  # names of the open class bodies
    stmt_start = 0
    found = []
    for i, (t, pos) in enumerate(toks):
        if t == "{":
            head = [x for x, _ in toks[stmt_start:i]]
            if "namespace" in head or head[:2] == ["extern", '"C"']:
                stack.append("namespace")
            elif (any(k in head for k in ("class", "struct", "union")) and "enum" not in head
                  and "(" not in head and "=" not in head):
                stack.append("class")
                names = [x for x in head if re.match(r"[A-Za-z_]", x)
                         and x not in ("class", "struct", "union", "final", "public", "private",
                                       "protected", "virtual")]
                kw = max(j for j, x in enumerate(head) if x in ("class", "struct", "union"))
                after = [x for x in head[kw + 1:] if re.match(r"[A-Za-z_]", x)
                         and not re.fullmatch(r"[A-Z0-9_]+", x)]
                classes.append(after[0] if after else (names[-1] if names else ""))
            else:
                stack.append("other")
            stmt_start = i + 1
            continue
        if t == "}":
            if stack:
                if stack.pop() == "class":
                    classes.pop()
            stmt_start = i + 1
            continue
        if t in (";",) or (t == ":" and i > 0 and toks[i - 1][0] in ("public", "private",
                                                                      "protected", "slots",
                                                                      "signals", "Q_SLOTS",
                                                                      "Q_SIGNALS")):
            stmt_start = i + 1
            continue
        if stack and stack[-1] == "other":
            continue
        if not re.match(r"[A-Z]", t) or re.fullmatch(r"[A-Z0-9_]+", t):
            continue
        if i + 1 >= len(toks) or toks[i + 1][0] != "(":
            continue
        prev = toks[i - 1][0] if i > 0 else ""
        if prev in ("~", "::", ".", "->") or prev in NOT_TYPE or not BEFORE_NAME.fullmatch(prev):
            continue
        if prev == "operator" or (classes and t == classes[-1] and stack[-1] == "class"):
            continue
        head = [x for x, _ in toks[stmt_start:i]]
        if "=" in head or "(" in head or "{" in head or "using" in head or "typedef" in head:
            continue  # an initialiser's call, a function type, an alias
        if not head or head == ["explicit"] or head == ["friend"]:
            continue  # a constructor (of a nested or another class) or a macro call
        # the rest of the declaration: `override` marks another library's virtual
        j, depth = i + 1, 0
        while j < len(toks):
            x = toks[j][0]
            if x == "(":
                depth += 1
            elif x == ")":
                depth -= 1
            elif depth == 0 and x in (";", "{", "="):
                break
            j += 1
        rest = [x for x, _ in toks[i + 1:j]]
        if "override" in rest or "final" in rest:
            continue
        first = text[toks[i + 1][1] + 1:toks[i + 2][1] + 1].strip() if i + 2 < len(toks) else ""
        if re.match(r"[0-9\"'-]", first) or (i + 2 < len(toks) and toks[i + 2][0].isdigit()):
            continue  # a variable direct-initialised: const QDate WorkingDay(2024, 12, 14)
        line = text.count("\n", 0, pos) + 1
        scope = classes[-1] if stack and stack[-1] == "class" and classes else "(namespace)"
        found.append((path, line, scope, t))
    return found


def main():
    tree = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
    found = []
    for root, dirs, files in os.walk(tree):
        rel = os.path.relpath(root, tree)
        dirs[:] = sorted(d for d in dirs
                         if not (rel == "." and (d.startswith("build") or d.startswith(".git"))))
        for f in sorted(files):
            if f.endswith(".h"):
                path = os.path.join(root, f)
                found += findings(os.path.relpath(path, tree), open(path, encoding="utf-8").read())
    for path, line, scope, name in found:
        print(f"{path}:{line}: {scope}::{name} is PascalCase; functions are camelCase")
    print(f"{len(found)} PascalCase function declarations in headers")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
