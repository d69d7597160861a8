"""A small C++ lexer: splits a source file into code, comment and string pieces.

Enough for renaming identifiers: it knows line and block comments, ordinary, prefixed and raw
string literals, character literals and digit separators. Preprocessor lines are code (an
`#include "x.h"` keeps its path because the path is a string).
"""
import re

IDENT = re.compile(r"[A-Za-z_][A-Za-z_0-9]*")
NUMBER = re.compile(r"\.?[0-9](?:[0-9A-Za-z_.]|'(?=[0-9A-Za-z])|[eEpP][+-])*")
RAW_START = re.compile(r'(?:u8|u|U|L)?R"([^ ()\\\t\n]{0,16})\(')
STR_PREFIX = re.compile(r'(?:u8|u|U|L)?(?=["\'])')


def pieces(text):
    """Yields (kind, start, end) with kind in 'code', 'comment', 'string'; the pieces cover text."""
    i, n = 0, len(text)
    code_start = 0
    while i < n:
        c = text[i]
        if c == "/" and text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            # A line comment continues over a backslash-newline.
            while j < n and j > 0 and text[j - 1] == "\\":
                k = text.find("\n", j + 1)
                j = n if k < 0 else k
            if code_start < i:
                yield ("code", code_start, i)
            yield ("comment", i, j)
            i = code_start = j
            continue
        if c == "/" and text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            if code_start < i:
                yield ("code", code_start, i)
            yield ("comment", i, j)
            i = code_start = j
            continue
        if c.isascii() and (c.isalpha() or c == "_"):
            m = RAW_START.match(text, i)
            if m:
                end = text.find(")" + m.group(1) + '"', m.end())
                end = n if end < 0 else end + len(m.group(1)) + 2
                if code_start < i:
                    yield ("code", code_start, i)
                yield ("string", i, end)
                i = code_start = end
                continue
            m = IDENT.match(text, i)
            word = m.group(0)
            if word in ("u8", "u", "U", "L") and m.end() < n and text[m.end()] in "\"'":
                i = m.end()  # the prefix goes with the literal that follows
                continue
            i = m.end()
            continue
        if (c.isascii() and c.isdigit()) or (c == "." and i + 1 < n and text[i + 1].isdigit()):
            m = NUMBER.match(text, i)
            i = m.end()
            continue
        if c in "\"'":
            start = i
            # include a prefix just before
            m = re.search(r"(?:u8|u|U|L)$", text[max(0, i - 2):i])
            if m and (i - len(m.group(0)) == 0 or not (text[i - len(m.group(0)) - 1].isalnum()
                                                       or text[i - len(m.group(0)) - 1] == "_")):
                start = i - len(m.group(0))
            j = i + 1
            while j < n and text[j] != c:
                if text[j] == "\\":
                    j += 1
                elif text[j] == "\n":
                    break  # unterminated: stop at the line end
                j += 1
            j = min(n, j + 1)
            if code_start < start:
                yield ("code", code_start, start)
            yield ("string", start, j)
            i = code_start = j
            continue
        i += 1
    if code_start < n:
        yield ("code", code_start, n)


def identifiers(text, start, end):
    """(name, position) of every identifier in text[start:end] that is not part of a number."""
    i = start
    while i < end:
        c = text[i]
        if c.isascii() and (c.isalpha() or c == "_"):
            m = IDENT.match(text, i)
            j = min(m.end(), end)
            yield text[i:j], i
            i = j
        elif c.isascii() and c.isdigit():
            m = NUMBER.match(text, i)
            i = max(i + 1, m.end())
        else:
            i += 1


def quoted_spans(text, start, end):
    """Spans of "..." inside a comment (the quoted SQL and messages a comment cites)."""
    return [(start + m.start(), start + m.end()) for m in re.finditer(r'"[^"\n]*"', text[start:end])]


def backtick_spans(text, start, end):
    return [(start + m.start(), start + m.end()) for m in re.finditer(r"`[^`\n]*`", text[start:end])]
