/*
 * Holds the folding kernels to a byte-by-byte reference in which bytes 0x21 to 0x7E are kept and a
 * run of other bytes shrinks to one blank. The tests build texts and hand them to
 * expectAllKernelsAgree, which folds them by the rule and by the kernels this processor supports,
 * then compares the output and the carried flag. That flag tells whether the last byte was
 * printable, and it joins pieces: the state left by the first piece goes into the second, so a run
 * that crosses the cut still gives one blank.
 */
#include "trailer/text_fold.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

const FoldKernel kKernels[] = {FoldKernel::Portable, FoldKernel::Sse2, FoldKernel::Ssse3,
                               FoldKernel::Avx2};

// The rule itself, byte by byte: the reference every kernel is held to.
std::string foldByRule(const std::string& text, bool& previous) {
    std::string out;
    for (unsigned char c : text) {
        const bool printable = c >= 0x21 && c <= 0x7E;
        if (printable) {
            out += static_cast<char>(c);
        } else if (previous) {
            // The blank belongs to the first byte of a run. With previous true, tab, CR, 'b' gives
            // " b"; with previous false the same bytes give "b", because the blank was already
            // written for an earlier piece.
            out += ' ';
        }
        previous = printable;
    }
    return out;
}

std::string foldWith(FoldKernel kernel, const std::string& text, bool& previous) {
    // The kernel may write past the folded text, so the buffer is kFoldSlack bytes longer than the
    // input. The n bytes it reports are the result; the rest is dropped.
    std::vector<uint8_t> out(text.size() + kFoldSlack);
    const size_t n = foldText(kernel, reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                              out.data(), previous);
    return std::string(reinterpret_cast<const char*>(out.data()), n);
}

// Every kernel this processor runs, on the text whole (and split in two at every offset), against
// the rule, with both states of the byte before.
void expectAllKernelsAgree(const std::string& text, bool split = true) {
    for (bool before : {true, false}) {
        bool expectedAfter = before;
        const std::string expected = foldByRule(text, expectedAfter);
        for (FoldKernel kernel : kKernels) {
            if (!foldKernelSupported(kernel)) continue;
            SCOPED_TRACE(testing::Message() << "kernel " << static_cast<int>(kernel) << ", before "
                                            << before << ", size " << text.size());
            bool after = before;
            ASSERT_EQ(foldWith(kernel, text, after), expected);
            // The rule above does not produce this count, so the portable kernel's answer serves
            // as the reference.
            ASSERT_EQ(
                countUnprotectedText(kernel, reinterpret_cast<const uint8_t*>(text.data()),
                                     text.size()),
                countUnprotectedText(FoldKernel::Portable,
                                     reinterpret_cast<const uint8_t*>(text.data()), text.size()));
            ASSERT_EQ(after, expectedAfter);
            if (!split) continue;
            // Texts over 80 bytes are cut at 1, 8, 15 and so on instead of at each offset, to
            // bound the work. Both pieces hold at least one byte; texts of size 0 or 1 are not
            // split.
            for (size_t at = 1; at < text.size(); at += (text.size() > 80 ? 7 : 1)) {
                bool state = before;
                std::string joined = foldWith(kernel, text.substr(0, at), state);
                joined += foldWith(kernel, text.substr(at), state);
                ASSERT_EQ(joined, expected) << "split at " << at;
                ASSERT_EQ(state, expectedAfter);
            }
        }
    }
}

TEST(TextFold, RunsOfBlanksTabsAndLineEndsAroundVectorBoundaries) {
    // Runs of every length from 1 to 40 of each separator, starting at every offset up to 40, so
    // that they start, end and span the 8-, 16- and 32-byte boundaries of the kernels.
    const std::string separators[] = {" ",    "\t",   "\r",   "\n",   "\r\n", " \t",
                                      "\x01", "\x7F", "\x80", "\xFF", "\xA0", std::string(1, '\0')};
    for (const std::string& separator : separators) {
        for (size_t offset = 0; offset <= 40; ++offset) {
            for (size_t length = 1; length <= 40; ++length) {
                std::string text(offset, 'a');
                while (text.size() < offset + length) text += separator;
                // A two-byte separator can overshoot by one: offset 0 and length 3 with "\r\n"
                // builds four bytes, cut back here to a run that ends in a lone CR.
                text.resize(offset + length);
                // Pads with printable bytes to a multiple of 70: 3 bytes get 67 more, 70 bytes get
                // another 70.
                text += std::string(70 - (offset + length) % 70, 'Z');
                expectAllKernelsAgree(text, false);
            }
        }
    }
}

TEST(TextFold, EdgesOfThePrintableRange) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    expectAllKernelsAgree(all);
    // The eight bytes in front shift the table of 256 values, so they fall on other vector
    // positions than in the call before.
    expectAllKernelsAgree(std::string("\x20\x21\x7E\x7F\x20\x21\x7E\x7F", 8) + all + all);
    // With no bytes to read, the flag has to come back as it went in.
    expectAllKernelsAgree("");
    expectAllKernelsAgree(std::string(100, ' '));
    expectAllKernelsAgree(std::string(100, '!'));
}

TEST(TextFold, RandomTexts) {
    // A fixed seed gives the same texts in each run, so a failure can be repeated.
    std::mt19937 random(20261225);
    // Alphabets from mostly-printable text to mostly-other bytes.
    const std::string alphabets[] = {"abc \r\n\t", "a \x80\xE9", "  \t\t\r\n\x01x",
                                     std::string("\0\x7F\xFF~!", 5)};
    for (const std::string& alphabet : alphabets) {
        for (int round = 0; round < 40; ++round) {
            std::string text(random() % 300, '\0');
            for (char& c : text) {
                c = (random() % 4 == 0) ? static_cast<char>(random() % 256)
                                        : alphabet[random() % alphabet.size()];
            }
            expectAllKernelsAgree(text);
        }
    }
}

}  // namespace
