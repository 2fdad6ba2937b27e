// Unsigned multi-precision integers ("loong" values): caller-owned arrays of 32-bit words, least
// significant word first, whose word count is passed to every operation. Values are zero-extended,
// so operands of different counts compare as if the missing high words were zero.
//
// A normalized modulus has the top bit of its top word set. No operation here fails: contract
// violations (a zero modulus, shifts by the whole width or more) are the caller's to avoid.
//
// Time: loongadd, loongsub, loongmul, the one-bit shifts, loongcopy, loongzero and loongswap take
// time that depends on the word counts only. Everything else may take time that depends on the
// values: loongcmp, loongless, loongiszero and loongisone stop at the first deciding word; the
// shifts by a count and loongnormalize and loongoddpart depend on the count or on the zero bits;
// loongreduce, loongmod, loongmulmod and loongmodword divide, with corrections that depend on the
// operands; loongexpmod's sliding window follows the exponent's bits, so its squarings,
// multiplications and table reads reveal them to a timing observer; loongjacobi and loongbezout
// take as many steps as the values need. Signing keys live on the user's own machine, which is
// what this accepts.
#pragma once

#include <cstdint>

// out = a + b over n words; out may be a and/or b. A carry out of the top word prints
// "Overflow occured in loongadd\n" on standard output and the low n words stand.
void loongadd(int n, const uint32_t* a, const uint32_t* b, uint32_t* out);

// out = a - b over n words; out may be a and/or b. A borrow out of the top word prints
// "Subtraction underflow in loongsub\n" on standard output and the wrapped low n words stand.
void loongsub(int n, const uint32_t* a, const uint32_t* b, uint32_t* out);

// Adds v to p at word k (low half at k, high half at k+1) and carries upward until no carry
// remains; the array must be long enough for the carry.
void loongaddat(uint64_t v, int k, uint32_t* p);

// out (2n words) = a * b; out must not overlap a or b.
void loongmul(int n, const uint32_t* a, const uint32_t* b, uint32_t* out);

// 1 when a > b, 0 when equal, -1 when a < b; missing high words count as zero.
int loongcmp(int na, const uint32_t* a, int nb, const uint32_t* b);

bool loongless(int n, const uint32_t* a, const uint32_t* b);
void loongcopy(int n, const uint32_t* src, uint32_t* dst);
void loongzero(int n, uint32_t* p);
bool loongiszero(int n, const uint32_t* p);
bool loongisone(int n, const uint32_t* p);
void loongswap(int n, uint32_t* a, uint32_t* b);

// Logical shifts of all n words by one bit; the bit shifted out is lost, the vacated bit is 0.
void loongshl1(int n, uint32_t* p);
void loongshr1(int n, uint32_t* p);

// Logical shifts by 0 <= bits < 32n (a larger count clears p).
void loongshl(int n, uint32_t* p, int bits);
void loongshr(int n, uint32_t* p, int bits);

// Shifts p left until the top bit of word n-1 is set; returns the shift, or -1 when p is zero.
int loongnormalize(int n, uint32_t* p);

// Shifts p right past its trailing zero bits; returns how many were removed, or -1 when p is zero.
int loongoddpart(int n, uint32_t* p);

// x <- x mod m in place; m normalized (nm words), nx >= nm.
void loongreduce(int nm, const uint32_t* m, int nx, uint32_t* x);

// x <- x mod m in place for any non-zero m.
void loongmod(int nm, const uint32_t* m, int nx, uint32_t* x);

// out = (a * b) mod m over n words, m normalized; out may be a and/or b.
void loongmulmod(int n, const uint32_t* m, const uint32_t* a, const uint32_t* b, uint32_t* out);

// out = (a + b) mod m over n words, m normalized; out may be a and/or b.
void loongaddmod(int n, const uint32_t* m, const uint32_t* a, const uint32_t* b, uint32_t* out);

// out = base^e mod m over n words, e given as ne words, m normalized; out must not be base or e.
void loongexpmod(int n, const uint32_t* m, const uint32_t* base, int ne, const uint32_t* e,
                 uint32_t* out);

// p mod d for 0 < d < 2^31.
uint32_t loongmodword(int n, const uint32_t* p, uint32_t d);

// Jacobi symbol (a / m) in {-1, 0, 1} for odd m (a of 0 gives 0). Any other m gives some value
// in that range without harm.
int loongjacobi(int n, const uint32_t* a, const uint32_t* m);

// Extended Euclid over n words. If u < v the contents of u and v are exchanged first, so that u
// holds the larger value on return. Then u*x - v*y = g = gcd(u, v); for coprime values g = 1,
// 0 <= x < v and 0 <= y < u (when v > 1).
void loongbezout(int n, uint32_t* u, uint32_t* v, uint32_t* x, uint32_t* y, uint32_t* g);

// The straightforward forms of the three operations that have faster internal methods, kept as
// the reference the fast forms must agree with word for word. Same contracts as above.
void loongreduceReference(int nm, const uint32_t* m, int nx, uint32_t* x);
void loongmulmodReference(int n, const uint32_t* m, const uint32_t* a, const uint32_t* b,
                          uint32_t* out);
void loongexpmodReference(int n, const uint32_t* m, const uint32_t* base, int ne, const uint32_t* e,
                          uint32_t* out);
