// FFTW for the framework's FFT (its convolver, which the cabinet's is compared with), without
// heap allocation on the audio thread.
//
// The framework plans its FFTW transforms in place on unaligned arrays, and FFTW serves those
// real transforms through buffered solvers that malloc on every call: twice per channel per
// block in the convolver. The framework's FFTW calls are renamed to the functions below (see
// engine/CMakeLists.txt); each plan gets aligned buffers of its own when it is made, off the
// audio thread, and a call copies into them, runs FFTW out of place and copies back. Like the
// framework's FFT objects in the convolver, a plan serves one thread at a time.
#if BRONTAL_FFTW_ADAPTER

#undef fftwf_plan_dft_1d
#undef fftwf_plan_dft_r2c_1d
#undef fftwf_plan_dft_c2r_1d
#undef fftwf_destroy_plan
#undef fftwf_execute_dft
#undef fftwf_execute_dft_r2c
#undef fftwf_execute_dft_c2r
#include <fftw3.h>

#include "FftwPlanner.h"

#include <cstring>

namespace
{
struct AlignedPlan
{
    fftwf_plan plan = nullptr;
    float* in = nullptr;
    float* out = nullptr;
    std::size_t inFloats = 0, outFloats = 0;
};

// Buffers are allocated before planning: FFTW_ESTIMATE leaves their contents alone.
AlignedPlan* makePlan (std::size_t inFloats, std::size_t outFloats)
{
    auto* p = new AlignedPlan;
    p->inFloats = inFloats;
    p->outFloats = outFloats;
    p->in = fftwf_alloc_real (inFloats);
    p->out = fftwf_alloc_real (outFloats);
    return p;
}

AlignedPlan* finish (AlignedPlan* p, fftwf_plan plan)
{
    p->plan = plan;
    return p;
}

// The planner is shared with the cabinet's own convolver, which plans on its loader thread.
using PlannerLock = std::lock_guard<std::mutex>;

unsigned alignedFlags (unsigned flags) { return flags & ~(unsigned) FFTW_UNALIGNED; }

void run (AlignedPlan* p, const void* input, void* output) noexcept
{
    if (p == nullptr || p->plan == nullptr || p->in == nullptr || p->out == nullptr)
        return;

    std::memcpy (p->in, input, p->inFloats * sizeof (float));
    fftwf_execute (p->plan);
    std::memcpy (output, p->out, p->outFloats * sizeof (float));
}
} // namespace

// The framework calls these through pointers cast to its own signatures, as it does FFTW's;
// the function-type check would flag every call.
#if defined (__clang__)
 #define CALLED_THROUGH_CAST __attribute__ ((no_sanitize ("function")))
#else
 #define CALLED_THROUGH_CAST
#endif

extern "C"
{
fftwf_plan brontal_fftwf_plan_dft_1d (int n, fftwf_complex* in, fftwf_complex* out, int sign, unsigned flags);
fftwf_plan brontal_fftwf_plan_dft_r2c_1d (int n, float* in, fftwf_complex* out, unsigned flags);
fftwf_plan brontal_fftwf_plan_dft_c2r_1d (int n, fftwf_complex* in, float* out, unsigned flags);
void brontal_fftwf_destroy_plan (fftwf_plan plan);
void brontal_fftwf_execute_dft (const fftwf_plan plan, fftwf_complex* in, fftwf_complex* out);
void brontal_fftwf_execute_dft_r2c (const fftwf_plan plan, float* in, fftwf_complex* out);
void brontal_fftwf_execute_dft_c2r (const fftwf_plan plan, fftwf_complex* in, float* out);

CALLED_THROUGH_CAST fftwf_plan brontal_fftwf_plan_dft_1d (int n, fftwf_complex*, fftwf_complex*, int sign, unsigned flags)
{
    const PlannerLock lock (fftwPlannerLock());
    auto* p = makePlan (2 * (std::size_t) n, 2 * (std::size_t) n);
    return reinterpret_cast<fftwf_plan> (finish (p, fftwf_plan_dft_1d (n, reinterpret_cast<fftwf_complex*> (p->in),
                                                                       reinterpret_cast<fftwf_complex*> (p->out),
                                                                       sign, alignedFlags (flags))));
}

CALLED_THROUGH_CAST fftwf_plan brontal_fftwf_plan_dft_r2c_1d (int n, float*, fftwf_complex*, unsigned flags)
{
    const PlannerLock lock (fftwPlannerLock());
    auto* p = makePlan ((std::size_t) n, 2 * ((std::size_t) n / 2 + 1));
    return reinterpret_cast<fftwf_plan> (finish (p, fftwf_plan_dft_r2c_1d (n, p->in, reinterpret_cast<fftwf_complex*> (p->out),
                                                                           alignedFlags (flags))));
}

CALLED_THROUGH_CAST fftwf_plan brontal_fftwf_plan_dft_c2r_1d (int n, fftwf_complex*, float*, unsigned flags)
{
    // An out-of-place inverse real transform overwrites its input: the copy is ours to lose.
    auto* p = makePlan (2 * ((std::size_t) n / 2 + 1), (std::size_t) n);
    const PlannerLock lock (fftwPlannerLock());
    return reinterpret_cast<fftwf_plan> (finish (p, fftwf_plan_dft_c2r_1d (n, reinterpret_cast<fftwf_complex*> (p->in), p->out,
                                                                           alignedFlags (flags))));
}

CALLED_THROUGH_CAST void brontal_fftwf_destroy_plan (fftwf_plan plan)
{
    auto* p = reinterpret_cast<AlignedPlan*> (plan);
    if (p == nullptr)
        return;
    if (p->plan != nullptr)
    {
        const PlannerLock lock (fftwPlannerLock());
        fftwf_destroy_plan (p->plan);
    }
    fftwf_free (p->in);
    fftwf_free (p->out);
    delete p;
}

CALLED_THROUGH_CAST void brontal_fftwf_execute_dft (const fftwf_plan plan, fftwf_complex* in, fftwf_complex* out)
{
    run (reinterpret_cast<AlignedPlan*> (plan), in, out);
}

CALLED_THROUGH_CAST void brontal_fftwf_execute_dft_r2c (const fftwf_plan plan, float* in, fftwf_complex* out)
{
    run (reinterpret_cast<AlignedPlan*> (plan), in, out);
}

CALLED_THROUGH_CAST void brontal_fftwf_execute_dft_c2r (const fftwf_plan plan, fftwf_complex* in, float* out)
{
    run (reinterpret_cast<AlignedPlan*> (plan), in, out);
}
}

#endif
