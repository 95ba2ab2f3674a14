/* sinf, powf and expf for the Windows build: glibc's own code (Debian's source package, built by
   tools/build-windows-deps.sh), so that Windows computes them as Debian does, bit for bit and
   as fast; the MinGW-w64 runtime's are up to twenty times slower and differ in the last bit
   here and there. As in glibc on x86-64, a second build with FMA runs where the processor has
   FMA and AVX2 (and the system saves their registers). */
#include <stdint.h>

float brontal_sinf_sse2 (float), brontal_sinf_fma (float);
float brontal_powf_sse2 (float, float), brontal_powf_fma (float, float);
float brontal_expf_sse2 (float), brontal_expf_fma (float);

static int useFma (void)
{
    static int chosen = -1; /* benign race: every thread computes the same answer */
    int c = __atomic_load_n (&chosen, __ATOMIC_RELAXED);
    if (c < 0)
    {
        __builtin_cpu_init();
        c = __builtin_cpu_supports ("fma") && __builtin_cpu_supports ("avx2");
        __atomic_store_n (&chosen, c, __ATOMIC_RELAXED);
    }
    return c;
}

float sinf (float x) { return useFma() ? brontal_sinf_fma (x) : brontal_sinf_sse2 (x); }
float powf (float x, float y) { return useFma() ? brontal_powf_fma (x, y) : brontal_powf_sse2 (x, y); }
float expf (float x) { return useFma() ? brontal_expf_fma (x) : brontal_expf_sse2 (x); }
