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

from test_support import (BEFORE, CARDS, HEADING_WORD, NOT_A_NUMBER, OUT_OF_RANGE, READ_ERROR,
                          SHUFFLES, TOO_MANY_CARDS, WRITE_ERROR, run_tests)

SOURCE = Path(__file__).resolve().parent.parent
DOC = SOURCE / "doc"
ENGLISH_MANUAL = DOC / "faro.1"
JAPANESE_MANUAL = DOC / "faro.ja.1"
JAPANESE_README = DOC / "README-windows.ja.txt"
# Everything a rendering takes ends within this many seconds.
LIMIT = 60


class QuotedTexts(unittest.TestCase):
    """A document that quotes one of faro's texts quotes it as faro says it now, and quotes
    nothing that reads as one of faro's texts but is not one, so that a text changed in
    faro, or in a document alone, fails here, and so does an old text left beside the new."""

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
    # A run of Japanese, with the digits and the N that stand inside faro's lines.
    JAPANESE = "[\u3001\u3002\u3005\u3040-\u30ff\u4e00-\u9fff\uff01-\uff5e]"
    RUN = re.compile(f"(?:{JAPANESE}|[0-9N])*{JAPANESE}(?:{JAPANESE}|[0-9N])*")
    # A run that reads as one of faro's texts: a question, a sentence, or a heading.
    MESSAGE_LIKE = re.compile(f"[？。]|^[0-9N]+{JAPANESE}+$|前$")
    # Where a document quotes faro: a line of an example or of a table, a bold line of a
    # manual page, and the inside of 「」 or of backquotes.
    QUOTING_LINE = re.compile(r"^(?:\.B |\.RB |\||    )")
    BRACKETED = re.compile(r"「([^「」]*)」|`([^`]*)`")

    def quotes(self, document: Path) -> list[tuple[int, str]]:
        """Each run of Japanese that `document` quotes where it quotes faro, with its
        line's number."""
        found = []
        example = False
        for number, line in enumerate(document.read_text().splitlines(), start=1):
            if line.startswith(("```", ".EX", ".EE")):
                example = not example if line.startswith("```") else line.startswith(".EX")
                continue
            places = ["".join(inside) for inside in self.BRACKETED.findall(line)]
            if example or self.QUOTING_LINE.match(line):
                places.append(line)
            found += [(number, run) for place in places for run in self.RUN.findall(place)]
        return found

    def is_faros(self, run: str) -> bool:
        """Whether `run` is made of faro's texts, and the answers and numbers between
        them."""
        for text in sorted(self.PROMPTS_AND_HEADINGS + self.COMPLAINTS, key=len, reverse=True):
            run = run.replace(text, " ")
        run = re.sub(f"[0-9]+{HEADING_WORD}", " ", run)
        return self.RUN.search(re.sub("[0-9N]", "", run)) is None

    def test_each_document_quotes_the_texts_as_faro_says_them(self):
        for document, texts in self.DOCUMENTS:
            text = document.read_text()
            missing = [quoted for quoted in texts if quoted not in text]
            with self.subTest(document=document.name):
                if missing:
                    self.fail(f"{document.name} does not quote {', '.join(missing)}")

    def test_no_document_quotes_a_text_that_faro_does_not_say(self):
        for document, _ in self.DOCUMENTS:
            foreign = [f"{document.name}:{number}: {run}"
                       for number, run in self.quotes(document)
                       if self.MESSAGE_LIKE.search(run) and not self.is_faros(run)]
            with self.subTest(document=document.name):
                if foreign:
                    self.fail("quoted as faro's texts, which faro does not say:\n  "
                              + "\n  ".join(foreign))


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


class JapaneseTerms(unittest.TestCase):
    """The Japanese page and readme name each idea with one term, and write their prose
    with Japanese commas."""

    # Each term, and the other words that crept in for its idea. The prose reads and writes
    # with 読む and 書く; 読み込む and 書き込む stand only in faro's own messages, which the
    # page quotes as 「標準入力を読み込めません。」 and 「標準出力に書き込めません。」.
    TERMS = [("パーフェクトアウトシャッフル",
              r"パーフェクトシャッフル|(?<!パーフェクト)(?<!ファロー)アウトシャッフル"),
             ("標準入力を読み", r"読み取|読み込(?!めません。)"),
             ("標準出力に書き", r"書き込(?!めません。)"), ("CR LF", r"復帰"),
             ("シグナル番号", r"シグナルの番号"), ("シフト JIS", r"シフトJIS|Shift_JIS")]
    # An ASCII comma that does not part two items of a number sequence such as 1, 2, …, n.
    PROSE_COMMA = re.compile(r"[^\d…],|,(?! ?[\d…n])")

    @staticmethod
    def texts() -> dict[str, str]:
        """The readme, and the page as man shows it, without SEE ALSO's list of pages."""
        page = rendered(JAPANESE_MANUAL, 80)
        return {JAPANESE_README.name: JAPANESE_README.read_text(),
                JAPANESE_MANUAL.name: page[:page.index("\n関連項目\n")]}

    def test_one_term_for_each_idea(self):
        texts = self.texts()
        for term, others in self.TERMS:
            with self.subTest(term=term):
                self.assertTrue(any(term in text for text in texts.values()))
                for name, text in texts.items():
                    self.assertEqual(re.findall(others, text), [], name)

    def test_prose_has_no_ascii_comma(self):
        for name, text in self.texts().items():
            with self.subTest(document=name):
                self.assertIn("1, 2, …, n", text)
                self.assertEqual([line.strip() for line in text.splitlines()
                                  if self.PROSE_COMMA.search(line)], [])


def rendered(page: Path, width: int) -> str:
    """`page` as man shows it on a terminal `width` columns wide."""
    return subprocess.run(["man", "-l", str(page)], capture_output=True, text=True, check=True,
                          timeout=LIMIT, env={"LC_ALL": "C.UTF-8", "MANWIDTH": str(width),
                                              "PATH": "/usr/bin:/bin"}).stdout


class ManualLayout(unittest.TestCase):
    """Each manual page, on a terminal from 40 to 80 columns wide, breaks its lines only
    between words, or after the hyphen of an English compound such as out-shuffle: it
    hyphenates no word, splits no key name such as Ctrl-Z, and breaks no command, and no term
    of two words, at its spaces."""

    WIDTHS = range(40, 81)
    # A line's end that splits a word: the hyphen groff puts where it hyphenates one, or
    # the first half of a key name.
    SPLIT_WORD = ("\u2010", "Ctrl-")
    # A command that a page sets in bold, its spaces, plain or unbreakable, inside the quotes.
    BOLD_COMMAND = re.compile(r'^\.[BIR]+ .*"([^"\n]*(?: |\\~)[^"\n]*)"', re.MULTILINE)
    # Terms of two words, beside the commands.
    TERMS = ["シフト JIS"]

    def test_no_word_is_hyphenated(self):
        for page in (ENGLISH_MANUAL, JAPANESE_MANUAL):
            for width in self.WIDTHS:
                with self.subTest(page=page.name, width=width):
                    text = rendered(page, width)
                    self.assertIn("faro 1.0.0", text)
                    self.assertEqual([line for line in text.splitlines()
                                      if line.endswith(self.SPLIT_WORD)], [])

    def test_no_command_or_term_breaks_at_its_spaces(self):
        for page in (ENGLISH_MANUAL, JAPANESE_MANUAL):
            source = page.read_text()
            commands = [command.replace("\\-", "-").replace("\\~", " ")
                        for command in self.BOLD_COMMAND.findall(source)]
            self.assertIn("tmux new-session faro", commands)
            for width in self.WIDTHS:
                text = rendered(page, width)
                lines = [" ".join(line.split()) for line in text.splitlines()]
                flat = " ".join(text.split())
                for term in commands + [term for term in self.TERMS if term in flat]:
                    with self.subTest(page=page.name, width=width, term=term):
                        broken = [f"{line} / {after}" for line, after in zip(lines, lines[1:])
                                  if f"{line} {after}".count(term)
                                  > line.count(term) + after.count(term)]
                        self.assertGreater(flat.count(term), 0, "not found whole")
                        self.assertEqual(broken, [])


class ManualSections(unittest.TestCase):
    """Each manual page has the sections a reader looks for in it: the environment
    variables that choose the character set a terminal gets, and, under SEE ALSO, every page
    it cites and the pages on the terminal's settings, conversion and locales."""

    # Each page, and the names of those two sections in it.
    PAGES = [(ENGLISH_MANUAL, "ENVIRONMENT", "SEE ALSO"),
             (JAPANESE_MANUAL, "環境変数", "関連項目")]
    VARIABLES = ["LC_ALL", "LC_CTYPE", "LANG"]
    SEE_ALSO = {"stty(1)", "iconv(3)", "locale(7)"}
    # A page cited in the text, such as iconv(3).
    CITED = re.compile(r"[\w.-]+\(\d\)")

    @staticmethod
    def sections(page: Path) -> dict[str, str]:
        """The sections of `page` as man shows it, each under its heading, which alone
        starts at the line's first column."""
        found, heading = {}, None
        for line in rendered(page, 80).splitlines()[1:-1]:
            if line and not line[0].isspace():
                heading = line
                found[heading] = ""
            elif heading:
                found[heading] += line + "\n"
        return found

    def test_environment_names_each_variable(self):
        for page, environment, _ in self.PAGES:
            with self.subTest(page=page.name):
                sections = self.sections(page)
                self.assertIn(environment, list(sections))
                # A tag starts its line; a short one has its description beside it.
                tags = [line.split()[0] for line in sections[environment].splitlines()
                        if line.strip()]
                for variable in self.VARIABLES:
                    self.assertIn(variable, tags)

    def test_see_also_names_every_page_cited(self):
        for page, _, see_also in self.PAGES:
            with self.subTest(page=page.name):
                sections = self.sections(page)
                self.assertIn(see_also, list(sections))
                named = set(self.CITED.findall(sections.pop(see_also)))
                cited = set(self.CITED.findall("".join(sections.values())))
                self.assertGreater(cited, set())
                self.assertEqual((cited | self.SEE_ALSO) - named, set())


if __name__ == "__main__":
    if len(sys.argv) != 1:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(run_tests([QuotedTexts, JapaneseWording, JapaneseTerms, ManualLayout,
                             ManualSections]))
