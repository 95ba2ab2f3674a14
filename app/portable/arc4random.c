/* The portable build links the C++ runtime in, and GCC 12's std::random_device calls
   arc4random, which glibc has only since 2.36. Defined here, over the kernel's getrandom, the
   programs and plug-ins run on glibc 2.35 as well. */
#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/random.h>

static void fill (void* buffer, size_t size)
{
    unsigned char* out = buffer;
    while (size > 0)
    {
        const ssize_t got = getrandom (out, size, 0);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return; /* no random source at all: the caller gets what the buffer held */
        }
        out += got;
        size -= (size_t) got;
    }
}

uint32_t arc4random (void)
{
    uint32_t value = 0;
    fill (&value, sizeof value);
    return value;
}

void arc4random_buf (void* buffer, size_t size)
{
    fill (buffer, size);
}

uint32_t arc4random_uniform (uint32_t bound)
{
    if (bound < 2)
        return 0;
    /* Rejects the low values that would make some results more likely than others. */
    const uint32_t floor = -bound % bound;
    for (;;)
    {
        const uint32_t value = arc4random();
        if (value >= floor)
            return value % bound;
    }
}
