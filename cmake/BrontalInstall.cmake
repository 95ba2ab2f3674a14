# `cmake --install build [--prefix DIR]`: the app, the renderer, a desktop entry with its icon,
# and the plug-in bundles where Linux hosts look for them (PREFIX/lib/lv2, PREFIX/lib/vst3).
install(TARGETS brontal-render RUNTIME DESTINATION bin)

if(NOT BRONTAL_BUILD_PLUGINS)
    return()
endif()

install(PROGRAMS $<TARGET_FILE:Brontal_Standalone> DESTINATION bin RENAME brontal)
install(DIRECTORY $<GENEX_EVAL:$<TARGET_PROPERTY:Brontal_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>
        DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS)
install(DIRECTORY $<GENEX_EVAL:$<TARGET_PROPERTY:Brontal_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>
        DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)

foreach(size 16 32 48 256)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/images/icon_${size}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME brontal.png)
endforeach()

# The entry names the program by its installed path, known only once the prefix is.
install(CODE "set(BRONTAL_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/app/brontal.desktop.in\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/InstallDesktopEntry.cmake)
