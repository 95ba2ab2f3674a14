# Warnings for the project's own sources only: JUCE's module sources are compiled in the same
# target and are not ours to fix.
set(BRONTAL_WARNING_FLAGS -Wall -Wextra -Wshadow -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND BRONTAL_WARNING_FLAGS -Wno-dangling-pointer) # clang has no such warning
endif()

function(brontal_own_sources)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${BRONTAL_WARNING_FLAGS}")
endfunction()

# Plain executables (tests, tools, benchmarks) reuse the JUCE modules compiled once into the
# plug-in's shared code: same include paths and module configuration, minus the plug-in
# wrapper switches.
function(brontal_link_shared_code target)
    target_link_libraries(${target} PRIVATE Brontal)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:Brontal,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<FILTER:$<TARGET_PROPERTY:Brontal,COMPILE_DEFINITIONS>,EXCLUDE,JucePlugin_Build_|JUCE_SHARED_CODE|JUCE_STANDALONE_APPLICATION>)
    target_compile_options(${target} PRIVATE ${BRONTAL_WARNING_FLAGS})
endfunction()

# The project's own libraries (engine, editor) compile against the JUCE modules with exactly the
# settings of the plug-in's shared code, without compiling the modules again.
function(brontal_use_shared_code_headers target)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Brontal,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Brontal,COMPILE_DEFINITIONS>)
endfunction()
