// The ASIO driver interface as the framework's ASIO device (juce_win32_ASIO.cpp) uses it: a
// driver is an in-process COM object, created with its CLSID as the interface ID, whose methods
// follow IUnknown's in the order below; the host hands it plain C callbacks. Only what the
// framework and our test driver touch is here, written from the published binary layout
// (64-bit Windows: long is 32 bits, pointers 64, one calling convention).
#pragma once

#include <windows.h>
#include <objbase.h>

#include <cstddef>

using ASIOBool = long;
enum : ASIOBool { ASIOFalse = 0, ASIOTrue = 1 };

using ASIOError = long;
enum : ASIOError
{
    ASE_OK = 0,
    ASE_SUCCESS = 0x3f4847a0, // future(): the selector is supported
    ASE_NotPresent = -1000,
    ASE_HWMalfunction,
    ASE_InvalidParameter,
    ASE_InvalidMode,
    ASE_SPNotAdvancing,
    ASE_NoClock,
    ASE_NoMemory
};

using ASIOSampleRate = double;

// A 64-bit count as two 32-bit halves, the high one first.
struct ASIOSamples
{
    unsigned long hi, lo;
};
using ASIOTimeStamp = ASIOSamples;

// How one channel's samples are stored; MSB/LSB is the byte order.
using ASIOSampleType = long;
enum : ASIOSampleType
{
    ASIOSTInt16MSB = 0,
    ASIOSTInt24MSB = 1,
    ASIOSTInt32MSB = 2,
    ASIOSTFloat32MSB = 3,
    ASIOSTFloat64MSB = 4,
    ASIOSTInt32MSB16 = 8, // 32-bit containers holding 16, 18, 20 or 24 significant bits
    ASIOSTInt32MSB18 = 9,
    ASIOSTInt32MSB20 = 10,
    ASIOSTInt32MSB24 = 11,
    ASIOSTInt16LSB = 16,
    ASIOSTInt24LSB = 17,
    ASIOSTInt32LSB = 18,
    ASIOSTFloat32LSB = 19,
    ASIOSTFloat64LSB = 20,
    ASIOSTInt32LSB16 = 24,
    ASIOSTInt32LSB18 = 25,
    ASIOSTInt32LSB20 = 26,
    ASIOSTInt32LSB24 = 27,
    ASIOSTDSDInt8LSB1 = 32,
    ASIOSTDSDInt8MSB1 = 33,
    ASIOSTDSDInt8NER8 = 40
};

struct ASIOClockSource
{
    long index;
    long associatedChannel;
    long associatedGroup;
    ASIOBool isCurrentSource;
    char name[32];
};

struct ASIOChannelInfo
{
    long channel; // in: which channel
    ASIOBool isInput; // in
    ASIOBool isActive; // out, and the rest
    long channelGroup;
    ASIOSampleType type;
    char name[32];
};

// One per channel the host opens: the driver fills in the two halves of its double buffer.
struct ASIOBufferInfo
{
    ASIOBool isInput;
    long channelNum;
    void* buffers[2];
};

// Passed to the time-info buffer switch; the framework only passes the pointer on.
struct ASIOTime;

// The host's entry points, all __cdecl.
struct ASIOCallbacks
{
    void (__cdecl* bufferSwitch) (long doubleBufferIndex, ASIOBool directProcess);
    void (__cdecl* sampleRateDidChange) (ASIOSampleRate rate);
    long (__cdecl* asioMessage) (long selector, long value, void* message, double* opt);
    ASIOTime* (__cdecl* bufferSwitchTimeInfo) (ASIOTime* params, long doubleBufferIndex, ASIOBool directProcess);
};

// Selectors of asioMessage, from the driver to the host.
enum : long
{
    kAsioSelectorSupported = 1,
    kAsioEngineVersion,
    kAsioResetRequest,
    kAsioBufferSizeChange,
    kAsioResyncRequest,
    kAsioLatenciesChanged,
    kAsioSupportsTimeInfo,
    kAsioSupportsTimeCode,
    kAsioMMCCommand,
    kAsioSupportsInputMonitor,
    kAsioSupportsInputGain,
    kAsioSupportsInputMeter,
    kAsioSupportsOutputGain,
    kAsioSupportsOutputMeter,
    kAsioOverload
};

// Selector of future(), from the host to the driver: may the driver send kAsioOverload?
constexpr long kAsioCanReportOverload = 0x24042012;

struct IASIO : public IUnknown
{
    virtual ASIOBool init (void* systemHandle) = 0;
    virtual void getDriverName (char* name) = 0; // up to 32 bytes
    virtual long getDriverVersion() = 0;
    virtual void getErrorMessage (char* text) = 0; // up to 124 bytes
    virtual ASIOError start() = 0;
    virtual ASIOError stop() = 0;
    virtual ASIOError getChannels (long* numInputs, long* numOutputs) = 0;
    virtual ASIOError getLatencies (long* inputLatency, long* outputLatency) = 0;
    virtual ASIOError getBufferSize (long* minSize, long* maxSize, long* preferredSize, long* granularity) = 0;
    virtual ASIOError canSampleRate (ASIOSampleRate rate) = 0;
    virtual ASIOError getSampleRate (ASIOSampleRate* rate) = 0;
    virtual ASIOError setSampleRate (ASIOSampleRate rate) = 0;
    virtual ASIOError getClockSources (ASIOClockSource* clocks, long* numSources) = 0;
    virtual ASIOError setClockSource (long reference) = 0;
    virtual ASIOError getSamplePosition (ASIOSamples* position, ASIOTimeStamp* time) = 0;
    virtual ASIOError getChannelInfo (ASIOChannelInfo* info) = 0;
    virtual ASIOError createBuffers (ASIOBufferInfo* infos, long numChannels, long bufferSize, ASIOCallbacks* callbacks) = 0;
    virtual ASIOError disposeBuffers() = 0;
    virtual ASIOError controlPanel() = 0;
    virtual ASIOError future (long selector, void* argument) = 0;
    virtual ASIOError outputReady() = 0;
};

// The layout drivers are compiled against.
static_assert (sizeof (long) == 4 && sizeof (void*) == 8, "64-bit Windows data model");
static_assert (sizeof (ASIOSamples) == 8 && sizeof (ASIOSampleRate) == 8);
static_assert (sizeof (ASIOClockSource) == 48 && offsetof (ASIOClockSource, name) == 16);
static_assert (sizeof (ASIOChannelInfo) == 52 && offsetof (ASIOChannelInfo, type) == 16
               && offsetof (ASIOChannelInfo, name) == 20);
static_assert (sizeof (ASIOBufferInfo) == 24 && offsetof (ASIOBufferInfo, buffers) == 8);
static_assert (sizeof (ASIOCallbacks) == 32 && offsetof (ASIOCallbacks, sampleRateDidChange) == 8
               && offsetof (ASIOCallbacks, asioMessage) == 16 && offsetof (ASIOCallbacks, bufferSwitchTimeInfo) == 24);
