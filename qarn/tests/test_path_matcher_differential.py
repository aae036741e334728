"""The hand-written object-path matcher against Python's re running the pattern text itself.

The matcher (through the path_probe tool) must give the same five groups as a backtracking
engine for every text. The pattern is read from the C++ header, so the two cannot drift apart;
only its classes are spelled out: \\s and \\S as the Unicode White_Space set (re's own \\s also
takes U+001C to U+001F) and $ as \\Z (re's $ would skip a final line feed).
"""

import itertools
import os
import random
import re
import subprocess
import unicodedata

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HEADER = os.path.join(ROOT, "tolvek/src/ltm/ltm_path.hpp")
GROUPS = ("partition", "name", "rd", "port", "svc")

WHITE_SPACE = ("\t\n\x0b\x0c\r \x85\xa0\u1680" + "".join(map(chr, range(0x2000, 0x200B)))
               + "\u2028\u2029\u202f\u205f\u3000")
WHITE_SPACE_CLASS = (r"\t\n\x0b\x0c\r \x85\xa0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f"
                     r"\u3000")

# The generated texts draw only on these characters. All were assigned long before Unicode 14,
# and none changed its category or White_Space in Unicode 15, so ICU 72 and Python 3.11 see
# them alike (test_alphabet_classes_agree checks this through the probe).
STRUCTURE = "/\\:%"
ASCII_DIGITS = "0123456789"
OTHER_DIGITS = "".join(
    chr(base + i) for base in (0x0660, 0x06F0, 0x0966, 0x0E50, 0xFF10, 0x104A0, 0x1D7CE, 0x1E950)
    for i in (0, 1, 8, 9))
# Look like digits or white space, but are neither.
LOOKALIKES = ("\u00b2\u00b9\u2070\u2460\u0bf0\u1369\u2155"
              "\x1c\x1d\x1e\x1f\u200b\u180e\ufeff\u2060\x00\x7f\x80")
LETTERS = ("abcxyzABCXYZ.-_@~\"'" + "\u00e9\u00df\u0416\u03bb\u4e2d\u0301"
           + "\U0001d49c\U0001f600\ufffd\ue000")
ALPHABET = STRUCTURE + ASCII_DIGITS + OTHER_DIGITS + WHITE_SPACE + LOOKALIKES + LETTERS

# Texts worth keeping in view on their own: the worked examples and their near misses.
TABLE = [
    "/Common/vs_http", "/Common/10.1.1.1:80", "/Common/10.1.1.1%2:80", "/Common/a%2::80",
    "/Common/a%12:", "/Common/a%1280", "Common/web:https", "web", "/web", "x/y", "/a//b",
    "/a///b", "/Common/app/x", "/Common/Common/a", "/Common/", "Common/", "/Common/a:",
    "/Common/a::80", "/Common/a:80:90", "/Common/a%b", "/Common/a%2%3", "/Common/a:99999",
    "/Common/2001:db8::1.80", "/Common/10.1.1.1.80", "a:b/c", "/Common/0.0.0.0:any",
    "/Common/a:0080", "/Common/a%70000:80", "/Common/010.1.1.1:80", "/P1/a", "//x", "",
    "/Common/a%\u0661\u0662:\u0668\u0660", "a b", "//a/b", "/%x", ":80", "%1", "\\a",
    "/Common/a\n", "/Common/a\u00a0b", "/", "a/", "a/b/", "a%", "a%:", "a%1:", "a%1::",
    "a:\u00b2", "a%\u00b2", "/Common/a\x1c", "\u3000", "a\u180eb", "/a/b%1:2/c", "a:/",
]


def translate(pattern):
    """The pattern in re's syntax with the classes written out as the matcher reads them."""
    out = []
    in_class = False
    i = 0
    while i < len(pattern):
        c = pattern[i]
        if c == "\\":
            escape = pattern[i:i + 2]
            i += 2
            if escape == r"\s":
                out.append(WHITE_SPACE_CLASS if in_class else f"[{WHITE_SPACE_CLASS}]")
            elif escape == r"\S":
                assert not in_class
                out.append(f"[^{WHITE_SPACE_CLASS}]")
            else:
                out.append(escape)
            continue
        if c == "[" and not in_class:
            in_class = True
        elif c == "]" and in_class:
            in_class = False
        elif c == "$" and not in_class:
            assert i == len(pattern) - 1, "$ is expected only at the end"
            c = r"\Z"
        out.append(c)
        i += 1
    return "".join(out)


def read_pattern():
    with open(HEADER, encoding="utf-8") as f:
        found = re.search(r'kLtmPathPattern\s*=\s*R"\((.*?)\)";', f.read(), re.S)
    assert found, "kLtmPathPattern not found in " + HEADER
    return found.group(1)


PATTERN = re.compile(translate(read_pattern()))


def probe_path():
    path = os.path.join(ROOT, os.environ.get("QARN_BUILD", "build"), "tolvek", "path_probe")
    if not os.access(path, os.X_OK):
        pytest.fail(f"{path} is missing; build the project first (make test)")
    return path


def run_probe(lines, *args):
    result = subprocess.run([probe_path(), *args], input="".join(l + "\n" for l in lines),
                            capture_output=True, text=True, check=True)
    answers = result.stdout.split("\n")
    assert answers.pop() == ""
    assert len(answers) == len(lines)
    return answers


def expected_answer(text):
    match = PATTERN.match(text)
    if match is None:
        return "-"
    fields = ["-" if match.group(g) is None else "=" + match.group(g).encode().hex()
              for g in GROUPS]
    return " ".join(["M", *fields])


def generated_texts(count, seed=20240611):
    rng = random.Random(seed)
    pools = [(STRUCTURE, 30), (ASCII_DIGITS, 20), (OTHER_DIGITS, 8), (WHITE_SPACE, 6),
             (LOOKALIKES, 6), (LETTERS, 30)]
    chars = [c for pool, _ in pools for c in pool]
    cum_weights = list(itertools.accumulate(w / len(pool) for pool, w in pools for _ in pool))

    def some_chars(k):
        return "".join(rng.choices(chars, cum_weights=cum_weights, k=k))

    def char():
        return some_chars(1)

    def word():
        return "".join(rng.choices(LETTERS[:12], k=rng.randint(1, 4)))

    def digits():
        source = ASCII_DIGITS if rng.random() < 0.8 else OTHER_DIGITS
        return "".join(rng.choices(source, k=rng.randint(1, 6)))

    pieces = [lambda: "/", lambda: "/", lambda: ":", lambda: "%", lambda: "\\", word, word,
              digits, digits, char, lambda: rng.choice(["65535", "65536", "99999", "0080"])]

    def path_shaped():
        text = ""
        if rng.random() < 0.6:
            text += rng.choice(["", "/", "//"]) + word() + "/"
        text += rng.choice(["", "/"]) + word()
        if rng.random() < 0.4:
            text += "%" + digits() + rng.choice(["", ":", "::"])
        if rng.random() < 0.7:
            text += rng.choice(["", ":", "::"]) + rng.choice([digits, digits, word, char])()
        # A few stray characters anywhere, so that near misses are tried too.
        for _ in range(rng.choice([0, 0, 1, 2])):
            at = rng.randint(0, len(text))
            text = text[:at] + char() + text[at:]
        return text

    texts = []
    for n in range(count):
        if n % 3 == 0:
            texts.append(some_chars(rng.randint(0, 14)))
        elif n % 3 == 1:
            texts.append("".join(rng.choice(pieces)() for _ in range(rng.randint(1, 8))))
        else:
            texts.append(path_shaped())
    return texts


def assert_same_groups(texts):
    answers = run_probe([t.encode().hex() for t in texts])
    mismatches = [(t, want, got) for t, got in zip(texts, answers)
                  if (want := expected_answer(t)) != got]
    assert not mismatches, "\n".join(f"{t!r}: re {want}, matcher {got}"
                                     for t, want, got in mismatches[:20])
    return answers


def test_alphabet_classes_agree():
    alphabet = sorted(set(ALPHABET))
    answers = run_probe([f"{ord(c):x}" for c in alphabet], "--classes")
    for c, got in zip(alphabet, answers):
        want = ("s" if c in WHITE_SPACE else "-") + ("d" if unicodedata.category(c) == "Nd" else "-")
        assert got == want, f"U+{ord(c):04X}: python {want}, matcher {got}"


def test_table_cases_match_re():
    assert_same_groups(TABLE)


def test_generated_texts_match_re():
    texts = generated_texts(100_000)
    answers = assert_same_groups(texts)
    # The generator must reach every outcome, or agreement proves little.
    fields = [a.split(" ") for a in answers if a != "-"]
    assert len(fields) > len(texts) // 20
    assert len(texts) - len(fields) > len(texts) // 20
    for i, group in enumerate(GROUPS, start=1):
        assert sum(f[i] != "-" for f in fields) > 1000, group
