// Division and the modular operations on loong values.
#include "crypto/loong.h"
#include "crypto/loong_internal.h"

namespace {

using loonginternal::mulWords;
using loonginternal::Words;

int topWord(int n, const uint32_t* p) {
    int i = n - 1;
    while (i >= 0 && p[i] == 0) --i;
    return i;
}

}  // namespace

namespace loonginternal {

// Schoolbook long division by a normalized nv-word divisor (nv >= 2). u has nu + 1 words with
// u[nu] = 0 on entry and holds the remainder in its low nv words on return; q, when given,
// receives nu - nv + 1 quotient words.
void divideNormalized(int nu, uint32_t* u, int nv, const uint32_t* v, uint32_t* q) {
    const uint64_t vtop = v[nv - 1], vnext = v[nv - 2];
    for (int j = nu - nv; j >= 0; --j) {
        uint64_t num = (static_cast<uint64_t>(u[j + nv]) << 32) | u[j + nv - 1];
        uint64_t qhat, rhat;
        if (u[j + nv] >= vtop) {
            // The quotient digit cannot exceed 2^32 - 1 when the divisor is normalized.
            qhat = 0xFFFFFFFFu;
            rhat = num - qhat * vtop;
        } else {
            qhat = num / vtop;
            rhat = num % vtop;
        }
        while (rhat <= 0xFFFFFFFFu && qhat * vnext > ((rhat << 32) | u[j + nv - 2])) {
            --qhat;
            rhat += vtop;
        }
        // u[j .. j+nv] -= qhat * v
        uint64_t carry = 0, borrow = 0;
        for (int i = 0; i < nv; ++i) {
            uint64_t p = qhat * v[i] + carry;
            carry = p >> 32;
            uint64_t d = static_cast<uint64_t>(u[i + j]) - static_cast<uint32_t>(p) - borrow;
            u[i + j] = static_cast<uint32_t>(d);
            borrow = (d >> 32) & 1;
        }
        uint64_t d = static_cast<uint64_t>(u[j + nv]) - carry - borrow;
        u[j + nv] = static_cast<uint32_t>(d);
        if ((d >> 32) & 1) {
            // Estimate one too high: add the divisor back.
            --qhat;
            uint64_t c = 0;
            for (int i = 0; i < nv; ++i) {
                uint64_t s = static_cast<uint64_t>(u[i + j]) + v[i] + c;
                u[i + j] = static_cast<uint32_t>(s);
                c = s >> 32;
            }
            u[j + nv] = static_cast<uint32_t>(u[j + nv] + c);
        }
        if (q) q[j] = static_cast<uint32_t>(qhat);
    }
}

// x <- x mod m and, when q is given, q (nx words) <- x / m, for any non-zero m.
void divide(int nm, const uint32_t* m, int nx, uint32_t* x, uint32_t* q) {
    if (q) loongzero(nx, q);
    int mt = topWord(nm, m);
    if (mt < 0) return;
    int xt = topWord(nx, x);
    if (xt < mt) return;
    if (mt == 0) {
        uint64_t r = 0;
        for (int k = xt; k >= 0; --k) {
            uint64_t cur = (r << 32) | x[k];
            if (q) q[k] = static_cast<uint32_t>(cur / m[0]);
            r = cur % m[0];
        }
        loongzero(nx, x);
        x[0] = static_cast<uint32_t>(r);
        return;
    }
    const int nv = mt + 1, nu = xt + 1;
    const int s = std::countl_zero(m[mt]);
    Words<72> v(nv), u(nu + 1);
    loongcopy(nv, m, v.p);
    loongcopy(nu, x, u.p);
    u.p[nu] = 0;
    loongshl(nv, v.p, s);
    loongshl(nu + 1, u.p, s);
    divideNormalized(nu, u.p, nv, v.p, q);
    loongshr(nv, u.p, s);
    loongzero(nx, x);
    loongcopy(nv, u.p, x);
}

}  // namespace loonginternal

void loongreduceReference(int nm, const uint32_t* m, int nx, uint32_t* x) {
    const uint64_t mtop = m[nm - 1];
    Words<72> scratch(nx + 1), shifted(nx + 1);
    int i = topWord(nx, x);
    for (;;) {
        if (i < nm && loongcmp(i + 1, x, nm, m) < 0) return;
        uint64_t top = (static_cast<uint64_t>(x[i]) << 32) | (i > 0 ? x[i - 1] : 0);
        uint64_t q = top / mtop;
        int pos = i - nm;
        bool lifted = false;
        if (q >= (1ULL << 32)) {
            q >>= 32;
            ++pos;
            lifted = true;
        }
        auto build = [&] {
            loongzero(nx + 1, scratch.p);
            loongzero(nx + 1, shifted.p);
            for (int j = 0; j < nm; ++j) {
                loongaddat(q * m[j], j + pos, scratch.p);
                shifted.p[j + pos] = m[j];
            }
        };
        build();
        while (loongcmp(nx + 1, scratch.p, nx, x) > 0) {
            if (lifted && q == 1) {
                // x's top word equals m's but x is below m shifted up a word: the quotient digit
                // belongs one word lower, where 2^32 - 1 is at most one too high. Without this
                // step the correction below would undo the whole subtraction and loop forever.
                q = 0xFFFFFFFFu;
                --pos;
                lifted = false;
                build();
                continue;
            }
            // Taking m from the scratch instead of adding it to x gives the same difference and
            // cannot carry out of x's top word.
            loongsub(nx + 1, scratch.p, shifted.p, scratch.p);
        }
        loongsub(nx, x, scratch.p, x);
        i = topWord(nx, x);
        if (i < 0) return;
    }
}

void loongreduce(int nm, const uint32_t* m, int nx, uint32_t* x) {
    loonginternal::divide(nm, m, nx, x, nullptr);
}

void loongmod(int nm, const uint32_t* m, int nx, uint32_t* x) {
    loonginternal::divide(nm, m, nx, x, nullptr);
}

void loongmulmodReference(int n, const uint32_t* m, const uint32_t* a, const uint32_t* b,
                          uint32_t* out) {
    Words<128> product(2 * n);
    loongmul(n, a, b, product.p);
    loongreduceReference(n, m, 2 * n, product.p);
    loongcopy(n, product.p, out);
}

void loongmulmod(int n, const uint32_t* m, const uint32_t* a, const uint32_t* b, uint32_t* out) {
    Words<128> product(2 * n);
    loongmul(n, a, b, product.p);
    loongreduce(n, m, 2 * n, product.p);
    loongcopy(n, product.p, out);
}

void loongaddmod(int n, const uint32_t* m, const uint32_t* a, const uint32_t* b, uint32_t* out) {
    Words<72> x(n + 1), y(n + 1);
    loongcopy(n, a, x.p);
    loongcopy(n, b, y.p);
    x.p[n] = y.p[n] = 0;
    loongadd(n + 1, x.p, y.p, x.p);
    loongreduce(n, m, n + 1, x.p);
    loongcopy(n, x.p, out);
}

void loongexpmodReference(int n, const uint32_t* m, const uint32_t* base, int ne, const uint32_t* e,
                          uint32_t* out) {
    Words<64> w(n);
    loongzero(n, out);
    out[0] = 1;
    loongcopy(n, base, w.p);
    for (int k = 0; k < ne; ++k) {
        for (int bit = 0; bit < 32; ++bit) {
            if ((e[k] >> bit) & 1) loongmulmodReference(n, m, out, w.p, out);
            loongmulmodReference(n, m, w.p, w.p, w.p);
        }
    }
}

void loongbezout(int n, uint32_t* u, uint32_t* v, uint32_t* x, uint32_t* y, uint32_t* g) {
    if (n <= 0) return;
    if (loongless(n, u, v)) loongswap(n, u, v);
    // Remainders r_k = (-1)^k (A_k u - B_k v) with non-negative cofactors that only ever add up:
    // A_k+1 = A_k-1 + q A_k, and the same for B.
    Words<64> r0(n), r1(n), a0(n), a1(n), b0(n), b1(n), q(n), t(2 * n + 1);
    loongcopy(n, u, r0.p);
    loongcopy(n, v, r1.p);
    loongzero(n, a0.p);
    loongzero(n, a1.p);
    loongzero(n, b0.p);
    loongzero(n, b1.p);
    a0.p[0] = 1;
    b1.p[0] = 1;
    bool odd = false;
    auto step = [&](uint32_t* c0, uint32_t* c1) {
        int nq = topWord(n, q.p) + 1, nc = topWord(n, c1) + 1;
        if (nq > 0 && nc > 0) {
            mulWords(nq, q.p, nc, c1, t.p);
            loongzero(2 * n + 1 - (nq + nc), t.p + nq + nc);
            loongadd(n, t.p, c0, t.p);
            loongcopy(n, t.p, c0);
        }
        loongswap(n, c0, c1);
    };
    while (!loongiszero(n, r1.p)) {
        loonginternal::divide(n, r1.p, n, r0.p, q.p);  // r0 <- r0 mod r1, q <- r0 / r1
        loongswap(n, r0.p, r1.p);
        step(a0.p, a1.p);
        step(b0.p, b1.p);
        odd = !odd;
    }
    loongcopy(n, r0.p, g);
    if (!odd) {
        loongcopy(n, a0.p, x);
        loongcopy(n, b0.p, y);
    } else {
        loongsub(n, v, a0.p, x);
        loongsub(n, u, b0.p, y);
    }
}
