# The framework's modules, compiled once into a library of their own (brontal_juce) that every
# target of the project links: the plug-in formats and the app, the renderer, the tests and
# the benchmarks. One set of module settings for all of them. The modules are compiled with
# the plug-in's own definitions as well (its name, its formats), as they would be inside the
# plug-in's shared code; the targets that use them see those without the switches that only
# the plug-in wrappers may have.

# FFTW's planner lock and the framework's FFTW calls made allocation-free: the framework's
# FFT calls these, the cabinet's convolver the planner.
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
add_library(brontal_fftw STATIC
    ${PROJECT_SOURCE_DIR}/engine/cabinet/FftwPlanner.cpp
    ${PROJECT_SOURCE_DIR}/engine/cabinet/FftwWithoutAllocation.cpp)
target_link_libraries(brontal_fftw PUBLIC PkgConfig::FFTW3F)
set_source_files_properties(${PROJECT_SOURCE_DIR}/engine/cabinet/FftwWithoutAllocation.cpp
                            PROPERTIES COMPILE_DEFINITIONS BRONTAL_FFTW_ADAPTER=1)
target_compile_options(brontal_fftw PRIVATE ${BRONTAL_WARNING_FLAGS})
brontal_hide_symbols(brontal_fftw)

# Two libraries: every module below the plug-in processors (brontal_juce_base), and the plug-in
# processors with the audio utilities on it (brontal_juce). A test that needs the processors
# built another way (the VST3 host) then compiles only those again.
add_library(brontal_juce_base STATIC)
target_link_libraries(brontal_juce_base
    PRIVATE
        juce::juce_gui_extra
        juce::juce_audio_devices
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::SYSTEM_CODECS
        brontal_fftw)

# The plug-in processors module, with the headers it brings, compiled into `target` on top of
# the base: its sources are given directly, since the module's own target would bring every
# module below it again.
function(brontal_add_processors_module target)
    target_sources(${target} PRIVATE
        ${JUCE_MODULES_DIR}/juce_audio_processors/juce_audio_processors.cpp
        ${JUCE_MODULES_DIR}/juce_audio_processors/juce_audio_processors_ara.cpp
        ${JUCE_MODULES_DIR}/juce_audio_processors/juce_audio_processors_lv2_libs.cpp)
    target_link_libraries(${target} PUBLIC brontal_juce_base PRIVATE juce_vst3_headers juce_lilv_headers juce_ara_headers)
endfunction()

add_library(brontal_juce STATIC ${JUCE_MODULES_DIR}/juce_audio_utils/juce_audio_utils.cpp)
brontal_add_processors_module(brontal_juce)

# Every module is compiled knowing every other one is there, as when they were one library.
target_compile_definitions(brontal_juce_base PUBLIC
    JUCE_MODULE_AVAILABLE_juce_audio_processors=1 JUCE_MODULE_AVAILABLE_juce_audio_utils=1)

target_compile_definitions(brontal_juce_base PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    $<$<PLATFORM_ID:Linux>:JUCE_JACK=1>
    $<$<PLATFORM_ID:Linux>:JUCE_ALSA=1>
    $<$<PLATFORM_ID:Windows>:JUCE_WASAPI=1>
    $<$<PLATFORM_ID:Windows>:JUCE_DIRECTSOUND=1>
    JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_DSP_USE_STATIC_FFTW=1
    # Debian's patched JUCE otherwise falls back to the plug-in name.
    "JucePlugin_LV2URI=\"https://brontal.invalid/plugins/brontal\"")

# The framework's FFTW calls go through brontal_fftw, whose plans do not allocate when they run.
set(fftw_calls plan_dft_1d plan_dft_r2c_1d plan_dft_c2r_1d destroy_plan execute_dft execute_dft_r2c execute_dft_c2r)
list(TRANSFORM fftw_calls REPLACE "(.+)" "fftwf_\\1=brontal_fftwf_\\1")
set_source_files_properties(${JUCE_MODULES_DIR}/juce_dsp/juce_dsp.cpp TARGET_DIRECTORY brontal_juce_base
                            PROPERTIES COMPILE_DEFINITIONS "${fftw_calls}")

# The plug-in's definitions, as the shared code has them: read once everything has added its own.
function(brontal_take_plugin_definitions)
    get_target_property(plugin_definitions Brontal COMPILE_DEFINITIONS)
    target_compile_definitions(brontal_juce_base PRIVATE ${plugin_definitions})
    target_compile_definitions(brontal_juce PRIVATE ${plugin_definitions})
endfunction()

# What a target compiling against the modules needs: their include paths and every module
# definition, less the plug-in wrapper switches.
foreach(library brontal_juce_base brontal_juce)
    target_include_directories(${library} INTERFACE $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${library} INTERFACE
        $<FILTER:$<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>,EXCLUDE,JucePlugin_Build_|JUCE_SHARED_CODE|JUCE_STANDALONE_APPLICATION>)
    brontal_hide_symbols(${library})
endforeach()
