// Prints a hash of sinf, powf and expf over a sweep of float arguments, one line per function:
// run_wine_checks.sh compares the Windows build's lines (glibc's code, tools/windows-math) with
// the Linux build's (Debian's glibc). A difference in one last bit changes the hash.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
float fromBits (uint32_t bits)
{
    float x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

struct Hash
{
    uint64_t h = 14695981039346656037ull;
    long count = 0;
    void add (float y)
    {
        uint32_t bits;
        std::memcpy (&bits, &y, sizeof bits);
        if (std::isnan (y))
            bits = 0x7fc00000u; // any NaN is NaN
        h = (h ^ bits) * 1099511628211ull;
        ++count;
    }
};
} // namespace

int main()
{
    Hash sine, power, exponential;
    uint64_t random = 88172645463325252ull;
    // Every 97th bit pattern: all signs, exponents, NaNs and infinities, denormals.
    for (uint64_t i = 0; i < (1ull << 32); i += 97)
    {
        const float x = fromBits ((uint32_t) i);
        random ^= random << 13;
        random ^= random >> 7;
        random ^= random << 17;
        const float y = fromBits ((uint32_t) random & 0xbfffffffu); // mostly |y| < 2
        sine.add (std::sin (x));
        power.add (std::pow (std::fabs (x), y));
        exponential.add (std::exp (x));
    }
    std::printf ("sinf %016llx over %ld\n", (unsigned long long) sine.h, sine.count);
    std::printf ("powf %016llx over %ld\n", (unsigned long long) power.h, power.count);
    std::printf ("expf %016llx over %ld\n", (unsigned long long) exponential.h, exponential.count);
}
