#pragma once

#include <cstddef>
#include <memory>
#include <mutex>

// FFTW's planner keeps global state: every plan made or destroyed in this program (ours and the
// framework's, through FftwWithoutAllocation.cpp) goes through this lock.
std::mutex& fftwPlannerLock();

// Float storage aligned the way FFTW plans expect (fftwf_malloc).
class AlignedFloats
{
public:
    AlignedFloats() = default;
    explicit AlignedFloats (std::size_t count); // zeroed

    float* get() const noexcept { return data.get(); }
    std::size_t size() const noexcept { return count; }
    void clear() noexcept;

private:
    struct Free { void operator() (float*) const noexcept; };
    std::unique_ptr<float, Free> data;
    std::size_t count = 0;
};

// Forward and inverse real transforms of one power-of-two size, out of place on aligned arrays
// (the ones AlignedFloats gives). Made and destroyed off the audio thread; running them there
// neither allocates nor locks. The inverse is unscaled and overwrites its input.
class RealFft
{
public:
    explicit RealFft (int size);
    ~RealFft();
    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;

    int getSize() const noexcept { return size; }

    // `real` holds size floats; `complex` holds size / 2 + 1 interleaved (re, im) pairs.
    void forward (const float* real, float* complex) const noexcept;
    void inverse (float* complex, float* real) const noexcept;

private:
    int size;
    void* forwardPlan = nullptr;
    void* inversePlan = nullptr;
};
