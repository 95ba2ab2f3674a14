#!/usr/bin/env bash
# Builds libbrontal_glibc_math.a: glibc's float sinf, powf and expf (from its source package),
# each for SSE2 and for FMA + AVX2, and dispatch.c, which defines the three and picks a build.
#
#   build.sh GLIBC_SOURCE_DIR OUTPUT_DIR CC AR
set -euo pipefail
glibc=$1 out=$2 cc=$3 ar=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

flt=$glibc/sysdeps/ieee754/flt-32
cp "$flt"/{math_config.h,s_sinf.c,s_sincosf.h,e_powf.c,e_powf_log2_data.c,e_expf.c,e_exp2f_data.c,math_errf.c} "$work/"
cp "$glibc"/sysdeps/x86/fpu/{sincosf_poly.h,s_sincosf_data.c,math-barriers.h} "$glibc"/sysdeps/generic/nan-high-order-bit.h \
    "$glibc"/include/math-narrow-eval.h "$here"/{shim.h,math_private.h,libm-alias-float.h,libm-alias-finite.h,dispatch.c} "$work/"

# (x86's sine tables name the generic header by its path in the source tree.)
# glibc builds its math with -frounding-math, and the FMA versions with -mfma -mavx2, where the
# compiler's default contraction fuses the multiply-adds.
compile() { # source, object, extra flags...
    local src=$1 obj=$2; shift 2
    "$cc" -std=gnu11 -O2 -frounding-math -include "$work/shim.h" -I"$work" -idirafter "$glibc" "$@" -c "$work/$src" -o "$work/$obj"
}
objects=()
for variant in sse2 fma; do
    flags=()
    [ "$variant" = fma ] && flags=(-mfma -mavx2)
    compile s_sinf.c sinf-$variant.o "${flags[@]}" -DSINF=brontal_sinf_$variant
    compile e_powf.c powf-$variant.o "${flags[@]}" -D__powf=brontal_powf_$variant
    compile e_expf.c expf-$variant.o "${flags[@]}" -D__expf=brontal_expf_$variant
    objects+=(sinf-$variant.o powf-$variant.o expf-$variant.o)
done
for data in s_sincosf_data e_powf_log2_data e_exp2f_data math_errf; do
    compile $data.c $data.o
    objects+=($data.o)
done
compile dispatch.c dispatch.o
objects+=(dispatch.o)

mkdir -p "$out"
rm -f "$out/libbrontal_glibc_math.a"
(cd "$work" && "$ar" rcs "$out/libbrontal_glibc_math.a" "${objects[@]}")
