# Warnings for the project's own sources only: the framework's module sources are not ours to fix.
set(BRONTAL_WARNING_FLAGS -Wall -Wextra -Wshadow -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND BRONTAL_WARNING_FLAGS -Wno-dangling-pointer) # clang has no such warning
endif()

function(brontal_own_sources)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${BRONTAL_WARNING_FLAGS}")
endfunction()

# The project's libraries keep their symbols to themselves: a plug-in exports its entry points
# only, and a host that loads two builds of it never binds one's classes to the other's.
function(brontal_hide_symbols target)
    set_target_properties(${target} PROPERTIES
        C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN TRUE)
endfunction()

# A library of the project's own code.
function(brontal_add_library name)
    add_library(${name} STATIC ${ARGN})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${BRONTAL_WARNING_FLAGS})
    brontal_hide_symbols(${name})
endfunction()

# Programs of the project (the renderer, the tests, the benchmarks): the engine, or the editor
# too, with the framework's modules beneath them.
function(brontal_link_engine target)
    target_link_libraries(${target} PRIVATE brontal_engine)
    target_compile_options(${target} PRIVATE ${BRONTAL_WARNING_FLAGS})
endfunction()

function(brontal_link_editor target)
    target_link_libraries(${target} PRIVATE brontal_editor)
    target_compile_options(${target} PRIVATE ${BRONTAL_WARNING_FLAGS})
endfunction()
