#!/usr/bin/env python3
"""faro's texts as a person reads them: the one place where the tests spell them. The
Python suites import them from here; the C++ tests include the header that this script
writes from them.

Usage: faro_texts.py HEADER   writes HEADER: each text in UTF-8 and as the Shift_JIS bytes
                              of Python's own code page 932, with CR LF line ends, as faro
                              writes it
"""

import sys
from pathlib import Path

# The prompts, with no line end: the answer goes on the prompt's own row.
CARDS = "カードの枚数は？"
SHUFFLES = "シャッフルの回数は？"
# The heading of the starting order, and the word that follows a shuffle's number on its
# heading, "%d回目".
BEFORE = "シャッフル前\n"
HEADING_WORD = "回目"
# The complaints, each on a line of its own on standard error.
NOT_A_NUMBER = "数を半角数字で入力してください。\n"
OUT_OF_RANGE = "数が範囲外です。\n"
TOO_MANY_CARDS = "カードは1000枚までです。\n"
WRITE_ERROR = "標準出力に書き込めません。\n"
READ_ERROR = "標準入力を読み込めません。\n"

# Every text above, by its name here.
TEXTS = {name: text for name, text in dict(globals()).items()
         if name.isupper() and isinstance(text, str)}


def heading(number: int) -> str:
    """The heading line of the shuffle numbered `number`."""
    return f"{number}{HEADING_WORD}\n"


def literal(data: bytes) -> str:
    """`data` as a C++ string literal: octal escapes, which never take a digit after them,
    for every byte but printable ASCII."""
    def escaped(byte: int) -> str:
        character = chr(byte)
        if 0x20 <= byte < 0x7f and character not in '"\\':
            return character
        return f"\\{byte:03o}"
    return '"' + "".join(escaped(byte) for byte in data) + '"'


def text_literal(text: str) -> str:
    """`text` as a C++ string literal of its UTF-8, readable: only quotes, backslashes and line ends escaped."""
    for plain, escape in (("\\", "\\\\"), ('"', '\\"'), ("\r", "\\r"), ("\n", "\\n")):
        text = text.replace(plain, escape)
    return '"' + text + '"'


def header() -> str:
    """The C++ header: kCards and kCardsBytes for CARDS, and so on for every text."""
    lines = ["// faro's texts, written by tests/faro_texts.py from the texts it spells: each in",
             "// UTF-8 and as its Shift_JIS bytes, with CR LF line ends, as faro writes it.",
             "#ifndef FARO_TEXTS_H_", "#define FARO_TEXTS_H_", "", "#include <string>", "",
             "namespace faro::testing {", ""]
    for name, text in TEXTS.items():
        written = text.replace("\n", "\r\n")
        constant = "k" + "".join(word.capitalize() for word in name.split("_"))
        lines += [f"/// {text.rstrip()}",
                  f"inline const std::string {constant} = {text_literal(written)};",
                  f"inline const std::string {constant}Bytes = {literal(written.encode('cp932'))};",
                  ""]
    lines += ["}  // namespace faro::testing", "", "#endif  // FARO_TEXTS_H_", ""]
    return "\n".join(lines)


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    # Only Ninja makes an output's folder before the command that writes it runs.
    path = Path(sys.argv[1])
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(header(), encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
