// loadCustomImpulseResponse on arbitrary file bytes, then processing once the convolver has
// taken the response.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = fuzz::scratch().getChildFile ("response.wav");
    if (! file.replaceWithData (data, size) && size > 0)
        fuzz::fail ("cannot write the scratch file");
    if (size == 0)
        file.create();

    VirtualAmplifierProcessor p;
    p.setRateAndBufferSizeDetails (48000.0, 256);
    p.prepareToPlay (48000.0, 256);

    const auto result = p.loadCustomImpulseResponse (file);
    const bool accepted = result.wasOk();
    if (accepted && (! p.isCustomIrLoaded() || p.getCabinetIndex() != ParameterTable::customIrCabinetIndex))
        fuzz::fail ("an accepted response must select the custom cabinet");
    if (! accepted && (p.isCustomIrLoaded() || p.getCabinetIndex() != 0 || result.getErrorMessage().isEmpty()))
        fuzz::fail ("a refused response must change nothing and say why");

    if (accepted)
    {
        // The audio thread hands the response on; the loader thread looks for work every
        // 10 ms and then builds the engine.
        const auto started = juce::Time::getMillisecondCounter();
        while (p.getCustomIrSize() <= 1)
        {
            if (juce::Time::getMillisecondCounter() - started > 500)
                break; // a one-sample response after trimming looks like the pass-through
            fuzz::playAndCheck (p, 1);
            juce::Thread::sleep (1);
        }
    }

    fuzz::playAndCheck (p, 16);
    return 0;
}
