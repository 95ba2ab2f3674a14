/*
 * Sizes and clears the line, and lends its positions to a loop as a Cursor, whose moves last only
 * once commit copies them back.
 */
#include "StereoDelayLine.h"

#include <algorithm>

void StereoDelayLine::setMaximumDelayInSamples (int maximumDelay)
{
    // A delay of 7 needs 8 slots, offsets 0 to 7.
    totalSize = std::max (4, maximumDelay + 1);
    storage.assign (2 * (size_t) totalSize, 0.0f);
    reset();
}

void StereoDelayLine::reset() noexcept
{
    readPos = {};
    writePos = {};
    std::fill (storage.begin(), storage.end(), 0.0f);
}

StereoDelayLine::Cursor StereoDelayLine::cursor() noexcept
{
    Cursor c;
    c.data = storage.data();
    c.size = totalSize;
    c.readPos = readPos;
    c.writePos = writePos;
    return c;
}

void StereoDelayLine::commit (const Cursor& c) noexcept
{
    readPos = c.readPos;
    writePos = c.writePos;
}
