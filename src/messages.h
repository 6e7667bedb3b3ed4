// Everything the program says, as Shift_JIS (code page 932) bytes. The source stays ASCII:
// each text is spelled out in escapes, with its Japanese in the comment above it.
// A literal is split wherever a hex escape would otherwise swallow the digit after it.
#ifndef FARO_MESSAGES_H_
#define FARO_MESSAGES_H_

#include <string_view>

namespace faro {

/// カードの枚数は？ (How many cards?), with no line end: the answer goes on its line.
constexpr std::string_view kCardCountPrompt =
    "\x83\x4a\x81\x5b\x83\x68\x82\xcc\x96\x87\x90\x94\x82\xcd\x81\x48";

/// シャッフルの回数は？ (How many shuffles?), with no line end.
constexpr std::string_view kShuffleCountPrompt =
    "\x83\x56\x83\x83\x83\x62\x83\x74\x83\x8b\x82\xcc\x89\xf1\x90\x94\x82\xcd\x81\x48";

/// シャッフル前 (Before shuffling): the heading of the starting order.
constexpr std::string_view kBeforeShuffleHeading =
    "\x83\x56\x83\x83\x83\x62\x83\x74\x83\x8b\x91\x4f\n";

/// 回目 (-th time): follows the shuffle's number on its heading line, "%d回目".
constexpr std::string_view kShuffleHeadingWord = "\x89\xf1\x96\xda";

/// 数を半角数字で入力してください。 (Type the number in half-width digits.)
constexpr std::string_view kNotANumberError =
    "\x90\x94\x82\xf0\x94\xbc\x8a\x70\x90\x94\x8e\x9a\x82\xc5\x93\xfc\x97\xcd\x82\xb5\x82\xc4"
    "\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42\n";

/// 数が範囲外です。 (The number is out of range.)
constexpr std::string_view kOutOfRangeError =
    "\x90\x94\x82\xaa\x94\xcd\x88\xcd\x8a\x4f\x82\xc5\x82\xb7\x81\x42\n";

/// カードは1000枚までです。 (At most 1000 cards.)
constexpr std::string_view kTooManyCardsError =
    "\x83\x4a\x81\x5b\x83\x68\x82\xcd"
    "1000\x96\x87\x82\xdc\x82\xc5\x82\xc5\x82\xb7\x81\x42\n";

/// 標準出力に書き込めません。 (Cannot write standard output.)
constexpr std::string_view kWriteError =
    "\x95\x57\x8f\x80\x8f\x6f\x97\xcd\x82\xc9\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9"
    "\x82\xf1\x81\x42\n";

/// 標準入力を読み込めません。 (Cannot read standard input.)
constexpr std::string_view kReadError =
    "\x95\x57\x8f\x80\x93\xfc\x97\xcd\x82\xf0\x93\xc7\x82\xdd\x8d\x9e\x82\xdf\x82\xdc\x82\xb9"
    "\x82\xf1\x81\x42\n";

/// Every text above: what a console must be able to show for the Japanese to read.
constexpr std::string_view kAllMessages[] = {
    kCardCountPrompt,    kShuffleCountPrompt, kBeforeShuffleHeading,
    kShuffleHeadingWord, kNotANumberError,    kOutOfRangeError,
    kTooManyCardsError,  kWriteError,         kReadError};

}  // namespace faro

#endif  // FARO_MESSAGES_H_
