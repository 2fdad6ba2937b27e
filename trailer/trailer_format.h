// The rows of the signature trailer, spelled once for the writer and for every reader (the
// verifier and the self-extractor stubs, which use no standard containers: plain arrays only).
//
//   CR LF "<!-- FNAT==* " name CR LF                       the comment start and the file name
//   attributes and the three file times, seven words     "%08lX" each, one blank between
//   CR LF "==CertBlock==" N|C|U CR LF                     none, notarized or signer information
//   the certificate bytes, then "==SC:xxxxx" CR LF        the latter from the windowed signer only
//   "==SigBlock==" B|X|T " 0100 0100 " byte count " "     the digest covers everything up to here
//   CR LF, the 32 signature words and the 32 modulus words, "%08lX " each, CR LF after every eighth
//   valid from " " valid to CR LF "-->" CR LF
#pragma once

#include <cstddef>

namespace trailer_format {

inline constexpr char kCommentStart[] = "\r\n<!-- FNAT==* ";
// The same without its line end, and its two words: text-mode readers meet other line ends.
inline constexpr char kCommentOpening[] = "<!-- FNAT==* ";
inline constexpr char kCommentMarker[] = "<!--";
inline constexpr char kFileNameTag[] = "FNAT==*";
inline constexpr char kCertBlockTag[] = "==CertBlock==";
inline constexpr char kWindowedTag[] = "==SC:xxxxx";
inline constexpr char kWindowedRow[] = "==SC:xxxxx\r\n";
inline constexpr char kSigBlockTag[] = "==SigBlock==";
inline constexpr char kCommentEnd[] = "\r\n-->\r\n";

// The letter after "==CertBlock==".
inline constexpr char kNoCertificate = 'N';
inline constexpr char kNotarized = 'C';
inline constexpr char kSignerInformation = 'U';

// The letter after "==SigBlock==".
inline constexpr char kBinaryMode = 'B';
inline constexpr char kExecutableMode = 'X';
inline constexpr char kTextMode = 'T';

// The two counts of the SigBlock row: the signature's and the modulus's size in bytes.
inline constexpr unsigned kBlockBytes = 0x100;

inline constexpr int kSignatureWords = 32;
inline constexpr int kWordsPerRow = 8;
inline constexpr int kWordDigits = 8;
// The attributes-and-times row: seven words of eight digits, six blanks between.
inline constexpr size_t kHeaderRowLength = 7 * kWordDigits + 6;

}  // namespace trailer_format
