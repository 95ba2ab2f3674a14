# The portable Linux archive's build (tools/build-portable.sh): the codecs, FFTW and FreeType
# linked from static, position-independent copies of the same Debian sources
# (tools/build-portable-deps.sh), and the C++ runtime linked in, so that the programs and
# plug-ins need only glibc, zlib, ALSA and the X11 libraries the framework opens. The headers
# stay the system's (the copies are of the very same source versions): every compile is the
# release build's, and only the links differ.
set(BRONTAL_PORTABLE_DEPS "" CACHE PATH "Static libraries from tools/build-portable-deps.sh: link them in")

if(BRONTAL_PORTABLE_DEPS)
    if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
        message(FATAL_ERROR "BRONTAL_PORTABLE_DEPS is for the Linux build")
    endif()
    # For every target defined from here on.
    add_link_options(-static-libstdc++ -static-libgcc)
endif()

# Once every target exists: the libraries the framework and the convolver link, swapped for
# the static copies.
function(brontal_link_portable_libraries)
    if(NOT BRONTAL_PORTABLE_DEPS)
        return()
    endif()
    set(lib ${BRONTAL_PORTABLE_DEPS}/lib)
    set(codecs ${lib}/libvorbisenc.a ${lib}/libvorbisfile.a ${lib}/libvorbis.a ${lib}/libogg.a
               ${lib}/libFLAC.a ${lib}/libpng16.a ${lib}/libjpeg.a)
    foreach(archive ${codecs} ${lib}/libfreetype.a ${lib}/libfftw3f.a)
        if(NOT EXISTS ${archive})
            message(FATAL_ERROR "${archive} missing: run tools/build-portable-deps.sh")
        endif()
    endforeach()
    set_property(TARGET PkgConfig::SYSTEM_CODECS PROPERTY INTERFACE_LINK_LIBRARIES ${codecs} z m)
    set_property(TARGET pkgconfig_juce_graphics_LINUX_DEPS PROPERTY INTERFACE_LINK_LIBRARIES ${lib}/libfreetype.a)
    set_property(TARGET brontal_fftw PROPERTY INTERFACE_LINK_LIBRARIES ${lib}/libfftw3f.a m)
    foreach(shipped Brontal_Standalone Brontal_VST3 Brontal_LV2 brontal-render)
        if(TARGET ${shipped})
            target_sources(${shipped} PRIVATE ${PROJECT_SOURCE_DIR}/app/portable/arc4random.c)
        endif()
    endforeach()
endfunction()
