#!/usr/bin/env python3
"""The documents: each quotes faro's texts as faro says them, and the Japanese ones use one
term for each idea and break their lines where a Japanese reader expects.

Usage: docs_test.py
"""

import re
import subprocess
import sys
import unittest
from pathlib import Path

from faro_texts import (BEFORE, CARDS, HEADING_WORD, NOT_A_NUMBER, OUT_OF_RANGE, READ_ERROR,
                        SHUFFLES, TOO_MANY_CARDS, WRITE_ERROR)
from test_support import run_tests

SOURCE = Path(__file__).resolve().parent.parent
DOC = SOURCE / "doc"
JAPANESE_MANUAL = DOC / "faro.ja.1"
JAPANESE_README = DOC / "README-windows.ja.txt"
# Everything a rendering takes ends within this many seconds.
LIMIT = 60


class QuotedTexts(unittest.TestCase):
    """A document that quotes one of faro's texts quotes it as faro says it now, so that a
    text changed in faro, or in a document alone, fails here."""

    PROMPTS_AND_HEADINGS = [CARDS, SHUFFLES, BEFORE.rstrip("\n"), "N" + HEADING_WORD]
    COMPLAINTS = [text.rstrip("\n") for text in
                  (NOT_A_NUMBER, OUT_OF_RANGE, TOO_MANY_CARDS, WRITE_ERROR, READ_ERROR)]
    # Each document, and the texts it quotes.
    DOCUMENTS = [
        (SOURCE / "README.md", PROMPTS_AND_HEADINGS + COMPLAINTS),
        (DOC / "faro.1", PROMPTS_AND_HEADINGS + COMPLAINTS),
        (JAPANESE_MANUAL, PROMPTS_AND_HEADINGS + COMPLAINTS),
        (DOC / "README-windows.txt", PROMPTS_AND_HEADINGS),
        (JAPANESE_README, PROMPTS_AND_HEADINGS),
    ]

    def test_each_document_quotes_the_texts_as_faro_says_them(self):
        for document, texts in self.DOCUMENTS:
            text = document.read_text()
            for quoted in texts:
                with self.subTest(document=document.name, text=quoted):
                    self.assertIn(quoted, text)


class JapaneseWording(unittest.TestCase):
    """The Japanese page and readme use one term for each idea, never a run-in message, and
    the readme breaks its lines between words."""

    # Words a Japanese manual does not use, each beside the term these documents use:
    # 知らせ for エラーメッセージ, 文字集合 for 文字コード, 問い for 質問, 束は where the
    # cards are meant, and ASCII dots for the ellipsis …
    SHUNNED = ["知らせ", "文字集合", "問い", "束は", "..."]
    # A katakana character, the long-vowel mark included.
    KATAKANA = re.compile(r"[\u30a1-\u30fc]")

    def test_no_shunned_word(self):
        for document in (JAPANESE_MANUAL, JAPANESE_README):
            text = document.read_text()
            for word in self.SHUNNED:
                with self.subTest(document=document.name, word=word):
                    self.assertNotIn(word, text)

    def test_the_linux_page_says_terminal_and_console_only_for_windows(self):
        for line in JAPANESE_MANUAL.read_text().splitlines():
            if "コンソール" in line:
                self.assertIn("Windows", line)

    def test_no_message_runs_into_the_sentence_around_it(self):
        # Two full stops in a row, with only a closing bracket between them, as in
        # 「…書き込めません。）。」, show a message quoted inside a sentence's own end.
        for width in (40, 80, 130):
            with self.subTest(width=width):
                page = subprocess.run(["man", "-l", str(JAPANESE_MANUAL)], capture_output=True,
                                      text=True, check=True, timeout=LIMIT,
                                      env={"LC_ALL": "C.UTF-8", "MANWIDTH": str(width),
                                           "PATH": "/usr/bin:/bin"}).stdout
                self.assertIn("終了ステータス", page)
                self.assertIsNone(re.search(r"。\s*[）」]*\s*。", page))

    def test_readme_lines_do_not_break_inside_a_katakana_word(self):
        lines = JAPANESE_README.read_text().splitlines()
        for at, (line, after) in enumerate(zip(lines, lines[1:]), start=1):
            with self.subTest(line=at):
                self.assertFalse(line and after and self.KATAKANA.fullmatch(line[-1])
                                 and self.KATAKANA.match(after), f"{line!r} / {after!r}")


if __name__ == "__main__":
    if len(sys.argv) != 1:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(run_tests([QuotedTexts, JapaneseWording]))
