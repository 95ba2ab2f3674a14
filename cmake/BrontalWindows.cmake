# Windows builds (cross-built with cmake/mingw-w64-x86_64.cmake): audio device types, the ASIO
# switch, and the standalone application's own resources.
if(NOT WIN32)
    return()
endif()

# ASIO devices through the project's own declarations of the driver interface (app/windows/asio);
# BRONTAL_ASIO_SDK_DIR may point at another folder holding an iasiodrv.h instead.
option(BRONTAL_ASIO "Offer ASIO devices besides WASAPI and DirectSound" ON)
set(BRONTAL_ASIO_SDK_DIR "${PROJECT_SOURCE_DIR}/app/windows/asio" CACHE PATH
    "The folder holding the iasiodrv.h the framework's ASIO device includes")

if(BRONTAL_ASIO)
    if(NOT EXISTS "${BRONTAL_ASIO_SDK_DIR}/iasiodrv.h")
        message(FATAL_ERROR "BRONTAL_ASIO: no iasiodrv.h in BRONTAL_ASIO_SDK_DIR '${BRONTAL_ASIO_SDK_DIR}'")
    endif()
    target_compile_definitions(brontal_juce_base PUBLIC JUCE_ASIO=1)
    target_include_directories(brontal_juce_base PRIVATE "${BRONTAL_ASIO_SDK_DIR}")
else()
    target_compile_definitions(brontal_juce_base PUBLIC JUCE_ASIO=0)
endif()

# glibc's sinf, powf and expf (tools/windows-math) before the MinGW runtime's: the pedals call
# them on every sample, and the runtime's are up to twenty times slower and round differently.
find_library(BRONTAL_GLIBC_MATH brontal_glibc_math REQUIRED)
target_link_libraries(brontal_juce_base PUBLIC ${BRONTAL_GLIBC_MATH})

if(NOT TARGET Brontal_Standalone)
    return()
endif()

# The icon from the four hand-drawn pictures: 16, 32 and 48 px as 32-bit bitmaps, 256 px as PNG.
find_program(ICOTOOL icotool REQUIRED)
set(images ${PROJECT_SOURCE_DIR}/resources/images)
set(BRONTAL_ICON_FILE ${CMAKE_CURRENT_BINARY_DIR}/windows/Brontal.ico)
add_custom_command(OUTPUT ${BRONTAL_ICON_FILE}
    COMMAND ${ICOTOOL} --create --output=${BRONTAL_ICON_FILE} --bit-depth=32
            ${images}/icon_16.png ${images}/icon_32.png ${images}/icon_48.png --raw=${images}/icon_256.png
    DEPENDS ${images}/icon_16.png ${images}/icon_32.png ${images}/icon_48.png ${images}/icon_256.png
    VERBATIM)

get_target_property(BRONTAL_PRODUCT_NAME Brontal JUCE_PRODUCT_NAME)
get_target_property(BRONTAL_COMPANY_NAME Brontal JUCE_COMPANY_NAME)
set(BRONTAL_MANIFEST_FILE ${CMAKE_CURRENT_BINARY_DIR}/windows/Brontal.manifest)
configure_file(${PROJECT_SOURCE_DIR}/app/windows/Brontal.manifest.in ${BRONTAL_MANIFEST_FILE} @ONLY)
set(BRONTAL_RC_FILE ${CMAKE_CURRENT_BINARY_DIR}/windows/Brontal.rc)
configure_file(${PROJECT_SOURCE_DIR}/app/windows/Brontal.rc.in ${BRONTAL_RC_FILE} @ONLY)
set_source_files_properties(${BRONTAL_RC_FILE} PROPERTIES
    OBJECT_DEPENDS "${BRONTAL_ICON_FILE};${BRONTAL_MANIFEST_FILE}")

# Our resource file takes the place of the framework's generated resources.rc.
get_target_property(standalone_sources Brontal_Standalone SOURCES)
list(FILTER standalone_sources EXCLUDE REGEX "/resources\\.rc$")
set_property(TARGET Brontal_Standalone PROPERTY SOURCES ${standalone_sources} ${BRONTAL_RC_FILE})
