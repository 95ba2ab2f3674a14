/*
 * Turns a path into a byte stream or a size-limited block of memory, with a reason in words when
 * it refuses. On Windows the file's type is looked up by path before JUCE's own stream opens it;
 * elsewhere the file is opened first, its descriptor examined, and DescriptorStream takes that
 * descriptor over. read() gets its stream from open(), so it passes on the same refusals and adds
 * the size limit.
 */
#include "RegularFile.h"

#include <cstring>

#if JUCE_WINDOWS
 #include <filesystem>
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace RegularFile
{
namespace
{
#if ! JUCE_WINDOWS
// The checked descriptor itself, so that what was checked is what is read.
class DescriptorStream final : public juce::InputStream
{
public:
    DescriptorStream (int fdToOwn, juce::int64 size) : fd (fdToOwn), length (size) {}
    ~DescriptorStream() override { ::close (fd); }

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        // One ::read may deliver less than asked, so the loop goes on until the buffer is full,
        // the file ends or an error comes.
        int done = 0;
        while (done < maxBytesToRead)
        {
            const auto n = ::read (fd, static_cast<char*> (destBuffer) + done, (size_t) (maxBytesToRead - done));
            // A signal came before any byte did: nothing was lost, so ask again.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += (int) n;
        }
        position += done;
        return done;
    }

    bool setPosition (juce::int64 newPosition) override
    {
        // position changes only once the descriptor has moved, so the two stay in step when a seek
        // fails.
        if (::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
            return false;
        position = newPosition;
        return true;
    }

private:
    const int fd;
    const juce::int64 length;
    juce::int64 position = 0;
};
#endif
} // namespace

std::unique_ptr<juce::InputStream> open (const juce::File& file, juce::String& whyNot)
{
    const auto path = file.getFullPathName();
#if JUCE_WINDOWS
    std::error_code error;
    const auto status = std::filesystem::status (std::filesystem::path (path.toWideCharPointer()), error);
    if (status.type() == std::filesystem::file_type::not_found)
        return whyNot = "no such file", nullptr;
    if (status.type() == std::filesystem::file_type::directory)
        return whyNot = "it is a folder, not a file", nullptr;
    if (status.type() != std::filesystem::file_type::regular)
        return whyNot = "it is not a regular file", nullptr;

    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (! stream->openedOk())
        return whyNot = "it cannot be opened (" + stream->getStatus().getErrorMessage() + ")", nullptr;
    return stream;
#else
    // Non-blocking, so that a FIFO returns at once instead of waiting for a writer.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        // Copied at once, since building the strings may change errno.
        const int error = errno;
        whyNot = error == ENOENT ? "no such file"
               : error == EACCES ? "permission denied"
                                 : "it cannot be opened (" + juce::String (std::strerror (error)) + ")";
        return nullptr;
    }

    // Zeroed, so that after a failed fstat the folder test below is false.
    struct stat info {};
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        whyNot = S_ISDIR (info.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
        ::close (fd);
        return nullptr;
    }

    ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) & ~O_NONBLOCK);
    // The stream owns fd from here on and closes it when destroyed.
    return std::make_unique<DescriptorStream> (fd, (juce::int64) info.st_size);
#endif
}

Bytes read (const juce::File& file, size_t maxBytes)
{
    juce::String whyNot;
    const auto stream = open (file, whyNot);
    if (stream == nullptr)
        return { std::nullopt, whyNot };

    if (stream->getTotalLength() > (juce::int64) maxBytes)
        return { std::nullopt, "it is larger than " + juce::String ((juce::int64) (maxBytes >> 10)) + " KB" };

    // The size can change while it is read: never more than the bound.
    juce::MemoryBlock data;
    // Asking for one byte beyond the bound reveals a file that grew: with maxBytes 1000, getting
    // 1001 refuses it, getting 1000 passes.
    if (stream->readIntoMemoryBlock (data, (ssize_t) maxBytes + 1) > maxBytes)
        return { std::nullopt, "it is larger than " + juce::String ((juce::int64) (maxBytes >> 10)) + " KB" };
    return { std::move (data), {} };
}
} // namespace RegularFile
