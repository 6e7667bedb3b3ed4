#!/usr/bin/env python3
"""Everything faro says, spelled once, in UTF-8: the program and the tests both take their
texts from here. The Python suites import this module; the build runs it as a script,
which writes the C++ headers from it.

Usage: messages.py FOLDER   writes FOLDER/messages.h, the program's texts as the Shift_JIS
                            bytes of code page 932 (Python's own), with LF line ends, and
                            FOLDER/faro_texts.h, the tests' texts, each in UTF-8 and as
                            those bytes with CR LF line ends, as faro writes them; a header
                            that would not change is left as it is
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

# Each text's constant in the program's header, and what the text says in English.
PROGRAM_NAMES = {
    "CARDS": ("kCardCountPrompt", "How many cards?"),
    "SHUFFLES": ("kShuffleCountPrompt", "How many shuffles?"),
    "BEFORE": ("kBeforeShuffleHeading", "Before shuffling: the heading of the starting order."),
    "HEADING_WORD": ("kShuffleHeadingWord",
                     "-th time: follows the shuffle's number on its heading line, \"%d回目\"."),
    "NOT_A_NUMBER": ("kNotANumberError", "Type the number in half-width digits."),
    "OUT_OF_RANGE": ("kOutOfRangeError", "The number is out of range."),
    "TOO_MANY_CARDS": ("kTooManyCardsError", "At most 1000 cards."),
    "WRITE_ERROR": ("kWriteError", "Cannot write standard output."),
    "READ_ERROR": ("kReadError", "Cannot read standard input."),
}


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


def program_header() -> str:
    """The program's header, messages.h: each text as faro's constant of its Shift_JIS
    bytes, and kAllMessages, every one of them."""
    lines = ["// Everything the program says, as Shift_JIS (code page 932) bytes, written by",
             "// src/messages.py from the texts it spells in UTF-8.",
             "#ifndef FARO_MESSAGES_H_", "#define FARO_MESSAGES_H_", "",
             "#include <string_view>", "", "namespace faro {", ""]
    for name, text in TEXTS.items():
        constant, english = PROGRAM_NAMES[name]
        lines += [f"/// {text.rstrip()} ({english})",
                  f"constexpr std::string_view {constant} = {literal(text.encode('cp932'))};",
                  ""]
    lines += ["/// Every text above: what a console must be able to show for the Japanese to read.",
              "constexpr std::string_view kAllMessages[] = {"]
    lines += [f"    {PROGRAM_NAMES[name][0]}," for name in TEXTS]
    lines += ["};", "", "}  // namespace faro", "", "#endif  // FARO_MESSAGES_H_", ""]
    return "\n".join(lines)


def tests_header() -> str:
    """The tests' header, faro_texts.h: kCards and kCardsBytes for CARDS, and so on for
    every text."""
    lines = ["// faro's texts for the tests, written by src/messages.py from the texts it",
             "// spells: each in UTF-8 and as its Shift_JIS bytes, with CR LF line ends, as",
             "// faro writes it.",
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


def write(path: Path, text: str):
    """Writes `text` to `path` unless it holds that already, so that nothing that includes
    it is compiled again for nothing."""
    if not path.exists() or path.read_text(encoding="utf-8") != text:
        path.write_text(text, encoding="utf-8")


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    write(folder / "messages.h", program_header())
    write(folder / "faro_texts.h", tests_header())
    return 0


if __name__ == "__main__":
    sys.exit(main())
