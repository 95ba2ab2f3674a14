/*
 * Wraps FFTW's single-precision real transforms and the aligned memory they run on. A RealFft
 * plans both directions once, under the shared lock, and its const methods then run those plans on
 * the arrays the caller passes, without taking the lock. The destructor takes the lock again to
 * release the plans.
 */
#include "FftwPlanner.h"

#include <fftw3.h>

#include <cstring>
#include <new>

std::mutex& fftwPlannerLock()
{
    static std::mutex lock;
    return lock;
}

// At least one float is requested, so that a null pointer means failure even when n is 0; `count`
// still records 0.
AlignedFloats::AlignedFloats (std::size_t n)
    : data (fftwf_alloc_real (n > 0 ? n : 1)), count (n)
{
    if (data == nullptr)
        throw std::bad_alloc();
    clear();
}

void AlignedFloats::clear() noexcept
{
    if (data != nullptr)
        std::memset (data.get(), 0, count * sizeof (float));
}

void AlignedFloats::Free::operator() (float* p) const noexcept { fftwf_free (p); }

RealFft::RealFft (int n) : size (n)
{
    // Planned on scratch arrays of the same alignment as the ones they will run on.
    AlignedFloats real ((std::size_t) n), complex (2 * ((std::size_t) n / 2 + 1));
    auto* c = reinterpret_cast<fftwf_complex*> (complex.get());

    const std::lock_guard<std::mutex> lock (fftwPlannerLock());
    forwardPlan = fftwf_plan_dft_r2c_1d (n, real.get(), c, FFTW_ESTIMATE);
    inversePlan = fftwf_plan_dft_c2r_1d (n, c, real.get(), FFTW_ESTIMATE);
    if (forwardPlan == nullptr || inversePlan == nullptr)
    {
        // The destructor does not run when a constructor throws, so a plan that was made must be
        // released here, still under the lock.
        if (forwardPlan != nullptr) fftwf_destroy_plan (static_cast<fftwf_plan> (forwardPlan));
        if (inversePlan != nullptr) fftwf_destroy_plan (static_cast<fftwf_plan> (inversePlan));
        throw std::bad_alloc();
    }
}

RealFft::~RealFft()
{
    const std::lock_guard<std::mutex> lock (fftwPlannerLock());
    fftwf_destroy_plan (static_cast<fftwf_plan> (forwardPlan));
    fftwf_destroy_plan (static_cast<fftwf_plan> (inversePlan));
}

void RealFft::forward (const float* real, float* complex) const noexcept
{
    // The new-array call never buffers for aligned out-of-place arrays; r2c leaves its input alone.
    fftwf_execute_dft_r2c (static_cast<fftwf_plan> (forwardPlan), const_cast<float*> (real),
                           reinterpret_cast<fftwf_complex*> (complex));
}

void RealFft::inverse (float* complex, float* real) const noexcept
{
    fftwf_execute_dft_c2r (static_cast<fftwf_plan> (inversePlan), reinterpret_cast<fftwf_complex*> (complex), real);
}
