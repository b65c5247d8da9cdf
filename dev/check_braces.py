#!/usr/bin/env python3
"""The brace rule, checked over C and C++ sources:
  - the body of an if, else, for, while or do that is not a block fits on one line;
  - once one branch of an if/else chain is a block, every branch is.
clang-format keeps everything else; it cannot add or remove braces in this version.

    check_braces.py [--root DIR] [--fix] [FILE...]

Without files, checks every tracked *.c, *.cpp and *.h under DIR (default: the current folder)
except build/. Prints FILE:LINE: what is wrong, one a line, and exits with 1 when any is found.
--fix adds the braces instead (run clang-format on the files afterwards).

The reader is a tokenizer and a statement walker, not a compiler: comments, literals and
preprocessor lines go first; then each statement is read far enough to find its control bodies.
"""
import argparse
import os
import re
import subprocess
import sys

TOKEN = re.compile(r"""
    (?P<raw>(?:u8|[uUL])?R"(?P<delim>[^()\\\s]{0,16})\((?:.|\n)*?\)(?P=delim)")
  | (?P<string>(?:u8|[uUL])?"(?:\\.|[^"\\\n])*")
  | (?P<char>(?:u8|[uUL])?'(?:\\.|[^'\\\n])*')
  | (?P<line_comment>//[^\n]*)
  | (?P<block_comment>/\*(?:.|\n)*?\*/)
  | (?P<number>\.?[0-9](?:[0-9A-Za-z_.']|[eEpP][+-])*)
  | (?P<name>[A-Za-z_][A-Za-z_0-9]*)
  | (?P<punct>::|->|<<=|>>=|\.\.\.|[-+*/%&|^!=<>]=|&&|\|\||\+\+|--|<<|>>|[{}()\[\];:,.?~!<>=+\-*/%&|^#])
  | (?P<space>\s+)
  | (?P<other>.)
""", re.VERBOSE)


class Token:
    __slots__ = ("text", "line", "start", "end")

    def __init__(self, text, line, start, end):
        self.text = text
        self.line = line
        self.start = start
        self.end = end


def tokens_of(source):
    """The tokens that matter to statements, with their line numbers; preprocessor lines dropped."""
    out = []
    line = 1
    at_line_start = True
    in_directive = False
    for m in TOKEN.finditer(source):
        kind, text = m.lastgroup, m.group()
        newlines = text.count("\n")
        if kind == "space":
            if newlines:
                # A directive ends at a newline that no backslash continues.
                if in_directive and not source[m.start() - 1:m.start()] == "\\":
                    in_directive = False
                at_line_start = True
            line += newlines
            continue
        if kind in ("line_comment", "block_comment"):
            line += newlines
            continue
        if at_line_start and text == "#":
            in_directive = True
        at_line_start = False
        if not in_directive and text != "\\":
            out.append(Token("\"\"" if kind in ("raw", "string") else text, line, m.start(), m.end()))
        line += newlines
    return out


class Walker:
    def __init__(self, path, tokens):
        self.path = path
        self.t = tokens
        self.i = 0
        self.problems = []
        self.unbraced = []  # (end of the token before the body, end of the body): bodies to brace

    def peek(self, k=0):
        j = self.i + k
        return self.t[j].text if j < len(self.t) else None

    def take(self):
        tok = self.t[self.i]
        self.i += 1
        return tok

    def expect(self, text):
        if self.peek() != text:
            raise SyntaxError(f"{self.path}:{self.t[min(self.i, len(self.t) - 1)].line}: "
                              f"expected {text!r}, read {self.peek()!r}")
        return self.take()

    def problem(self, line, what):
        self.problems.append(f"{self.path}:{line}: {what}")

    def group(self, open_text, close_text):
        """Skips a balanced group from its opening token; braces inside are walked as blocks."""
        self.expect(open_text)
        depth = 1
        while depth:
            text = self.peek()
            if text is None:
                raise SyntaxError(f"{self.path}: end of file inside {open_text}")
            if text == "{" and open_text != "{":
                self.block()
                continue
            self.take()
            if text == open_text:
                depth += 1
            elif text == close_text:
                depth -= 1

    def block(self):
        self.expect("{")
        while self.peek() != "}":
            if self.peek() is None:
                raise SyntaxError(f"{self.path}: end of file inside a block")
            self.statement()
        self.take()

    def body(self, keyword, keyword_line):
        """A controlled body: (is a block, first line, where it lies)."""
        first = self.t[self.i].line if self.i < len(self.t) else keyword_line
        before = self.t[self.i - 1].end
        if self.peek() == "{":
            self.block()
            return True, first, None
        self.statement()
        last = self.t[self.i - 1].line
        where = (before, self.t[self.i - 1].end)
        if last != first:
            self.problem(first, f"the body of this {keyword} spans lines {first}-{last}: it takes braces")
            self.unbraced.append(where)
        return False, first, where

    def statement(self):
        text = self.peek()
        if text == "{":
            self.block()
        elif text == ";":
            self.take()
        elif text == "if":
            self.if_chain()
        elif text in ("for", "while", "switch"):
            keyword = self.take()
            self.group("(", ")")
            if text == "switch":
                self.statement()
            else:
                self.body(text, keyword.line)
        elif text == "do":
            keyword = self.take()
            self.body("do", keyword.line)
            self.expect("while")
            self.group("(", ")")
            self.expect(";")
        elif text == "try":
            self.take()
            self.block()
            while self.peek() == "catch":
                self.take()
                self.group("(", ")")
                self.block()
        elif text in ("case", "default"):
            self.take()
            while self.peek() not in (":", None):
                self.take()
            self.take()
        elif text == "else":
            raise SyntaxError(f"{self.path}:{self.t[self.i].line}: else without if")
        else:
            self.simple()

    def if_chain(self):
        branches = []  # (is a block, first line)
        while True:
            keyword = self.take()  # if
            if self.peek() == "constexpr":
                self.take()
            if self.peek() == "!":
                self.take()
            if self.peek() == "consteval":
                self.take()
            else:
                self.group("(", ")")
            branches.append(self.body("if", keyword.line))
            if self.peek() != "else":
                break
            else_token = self.take()
            if self.peek() == "if":
                continue
            branches.append(self.body("else", else_token.line))
            break
        spans = [where for _, _, where in branches if where]
        if len(spans) < len(branches) or any(where in self.unbraced for where in spans):
            for block, first, where in branches:
                if block or where in self.unbraced:
                    continue
                if len(spans) < len(branches):
                    self.problem(first, "another branch of this if has braces: this one takes them too")
                self.unbraced.append(where)

    def simple(self):
        """An expression or declaration statement, a function or class definition: up to its ';',
        or up to the end of a brace group at the outer level that no ';' follows."""
        depth = 0
        while True:
            text = self.peek()
            if text is None:
                return
            if text == "}" and depth == 0:
                return  # the end of the enclosing block (a last element without ';')
            if text == "{":
                self.block()
                if depth == 0:
                    following = self.peek()
                    if following == ";":
                        self.take()
                        return
                    if following not in (",", ".", "->", ")", "(", "[", "}", "=", "&&", "||", "?", ":"):
                        return
                continue
            self.take()
            if text in ("(", "["):
                depth += 1
            elif text in (")", "]"):
                depth -= 1
            elif text == ";" and depth == 0:
                return

    def walk(self):
        while self.i < len(self.t):
            if self.peek() == "}":
                raise SyntaxError(f"{self.path}:{self.t[self.i].line}: '}}' without '{{'")
            self.statement()
        return self.problems


def braced(source, spans):
    """The source with braces around each body: '{' after the token before it, '}' on a line of its
    own after it (after a comment that ends its last line). clang-format indents them afterwards."""
    edits = []
    for before, end in spans:
        line_end = source.find("\n", end)
        line_end = len(source) if line_end < 0 else line_end
        rest = source[end:line_end].strip()
        if rest.startswith("//") or (rest.startswith("/*") and rest.endswith("*/")):
            end = line_end
        edits += [(before, " {"), (end, "\n}")]
    for at, text in sorted(edits, key=lambda e: e[0], reverse=True):
        source = source[:at] + text + source[at:]
    return source


def check(path, fix=False):
    with open(path, encoding="utf-8", errors="replace") as f:
        source = f.read()
    try:
        walker = Walker(path, tokens_of(source))
        problems = walker.walk()
    except SyntaxError as e:
        return [f"{e.msg}: not checked (the reader could not follow this file)"]
    if fix and walker.unbraced:
        with open(path, "w", encoding="utf-8") as f:
            f.write(braced(source, walker.unbraced))
    return problems


def tracked_sources(root):
    listed = subprocess.run(["git", "-C", root, "ls-files", "*.c", "*.cpp", "*.h"],
                            capture_output=True, text=True)
    if listed.returncode == 0:
        return [os.path.join(root, p) for p in listed.stdout.split()]
    found = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not (folder == root and d in ("build", "dist", ".git"))]
        found += [os.path.join(folder, f) for f in files if f.endswith((".c", ".cpp", ".h"))]
    return sorted(found)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=".")
    parser.add_argument("--fix", action="store_true")
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    files = args.files or tracked_sources(args.root)
    problems = [p for f in files for p in check(f, args.fix)]
    for p in problems:
        print(p)
    if problems:
        print(f"braces: {len(problems)} places above break the brace rule", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
