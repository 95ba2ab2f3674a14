# `cmake --install build [--prefix DIR]`: the app, the renderer, a desktop entry with its icon,
# the plug-in bundles where Linux hosts look for them (PREFIX/lib/lv2, PREFIX/lib/vst3), the
# factory presets; manual pages, the copyright and the changelog. `--strip` strips the programs and plug-ins.
install(TARGETS brontal-render RUNTIME DESTINATION bin)

# Compressed at build time with no name or time stamp in the header, so the package is
# reproducible; gzip is part of every Debian system.
set(brontal_docs_dir ${PROJECT_BINARY_DIR}/packaging)
set(brontal_gzipped)
foreach(source packaging/man/brontal-render.1 packaging/man/brontal.1 packaging/debian/changelog)
    get_filename_component(name ${source} NAME)
    add_custom_command(OUTPUT ${brontal_docs_dir}/${name}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${brontal_docs_dir}/${name}
        COMMAND gzip -9nf ${brontal_docs_dir}/${name}
        DEPENDS ${PROJECT_SOURCE_DIR}/${source}
        VERBATIM)
    list(APPEND brontal_gzipped ${brontal_docs_dir}/${name}.gz)
endforeach()
add_custom_target(brontal_docs ALL DEPENDS ${brontal_gzipped})

install(FILES ${brontal_docs_dir}/brontal-render.1.gz DESTINATION share/man/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${brontal_docs_dir}/changelog.gz
        DESTINATION share/doc/brontal)

if(NOT BRONTAL_BUILD_PLUGINS)
    return()
endif()

install(PROGRAMS $<TARGET_FILE:Brontal_Standalone> DESTINATION bin RENAME brontal)
install(FILES ${brontal_docs_dir}/brontal.1.gz DESTINATION share/man/man1)
install(DIRECTORY $<GENEX_EVAL:$<TARGET_PROPERTY:Brontal_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>
        DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS)
install(DIRECTORY $<GENEX_EVAL:$<TARGET_PROPERTY:Brontal_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>
        DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
# The factory presets (tools/presets; the LV2 ones are in the bundle): the app's saved states
# where it looks, beside its own folder; the VST3 preset files where the VST3 documentation has
# hosts look for a vendor's presets on Linux (PREFIX/share/vst3/presets/VENDOR/PLUG-IN).
install(DIRECTORY ${BRONTAL_PRESETS_DIR}/states/ DESTINATION share/brontal/presets)
install(DIRECTORY ${BRONTAL_PRESETS_DIR}/vst3/ DESTINATION "share/vst3/presets/Brontal Audio/Brontal")

foreach(size 16 32 48 256)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/images/icon_${size}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME brontal.png)
endforeach()

# The entry names the program by its installed path, known only once the prefix is.
install(CODE "set(BRONTAL_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/app/brontal.desktop.in\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/InstallDesktopEntry.cmake)

# install(TARGETS) strips only the renderer, and keeps the compiler's notes; the app and the
# plug-ins are copied as files. As in Debian's own packages, shared objects also lose what only
# linking needs.
install(CODE "set(BRONTAL_STRIP \"${CMAKE_STRIP}\")")
install(CODE [[
if(CMAKE_INSTALL_DO_STRIP)
    set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    foreach(program brontal brontal-render)
        execute_process(COMMAND "${BRONTAL_STRIP}" --remove-section=.comment --remove-section=.note
                                "${root}/bin/${program}" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    file(GLOB_RECURSE objects "${root}/lib/lv2/Brontal.lv2/*.so" "${root}/lib/vst3/Brontal.vst3/*.so")
    foreach(object IN LISTS objects)
        execute_process(COMMAND "${BRONTAL_STRIP}" --remove-section=.comment --remove-section=.note
                                --strip-unneeded "${object}" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
endif()
]])
