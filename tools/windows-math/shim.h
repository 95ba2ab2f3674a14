/* Forced into every glibc math file built here (tools/build-windows-deps.sh): what glibc's own
   build supplies to them, reduced to plain C for a static library on another system. */
#define attribute_hidden
#define NOINLINE __attribute__ ((noinline))
#define __glibc_likely(cond) __builtin_expect ((cond), 1)
#define __glibc_unlikely(cond) __builtin_expect ((cond), 0)
#define strong_alias(name, aliasname)
#define hidden_def(name)
#define libm_hidden_proto(name)
#define versioned_symbol(lib, local, symbol, version)
#define libm_alias_float(from, to)
#define libm_alias_float_other(from, to)
#define libm_alias_finite(from, to)

/* A GNU extension of glibc's math.h, which powf uses on float arguments. */
#include <stdint.h>
#include <string.h>
static inline int brontal_issignalingf (float x)
{
    uint32_t i;
    memcpy (&i, &x, sizeof i);
    return (i & 0x7fffffffu) > 0x7f800000u && (i & 0x00400000u) == 0;
}
#define issignaling(x) brontal_issignalingf (x)
