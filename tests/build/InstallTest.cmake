# Installs the build into a fresh prefix and runs the installed program from another folder: it
# plays from the installed content (with the build's generated files), its desktop entry names it
# and its icon is a PNG; once its installed content is damaged it says so, naming the prefix's
# file, rather than falling back on the source tree.
# Run as: cmake -DBUILD_DIR=... -DWORK_DIR=... -P this file
cmake_minimum_required(VERSION 3.25)
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/home)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${result})")
endif()

set(data ${prefix}/share/powerlane)
foreach(file bin/powerlane share/powerlane/content/build.json
        share/powerlane/content/Scenes/Boot.json
        share/powerlane/generated/Sounds/sound_10_ui_click.wav
        share/applications/powerlane.desktop share/icons/hicolor/256x256/apps/powerlane.png)
    if(NOT EXISTS ${prefix}/${file})
        message(FATAL_ERROR "the install lacks ${file}")
    endif()
endforeach()
file(STRINGS ${prefix}/share/applications/powerlane.desktop exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=${prefix}/bin/powerlane")
    message(FATAL_ERROR "the desktop entry runs \"${exec}\"")
endif()
file(READ ${prefix}/share/icons/hicolor/256x256/apps/powerlane.png signature LIMIT 24 HEX)
if(NOT signature MATCHES "^89504e470d0a1a0a0000000d4948445200000100")
    message(FATAL_ERROR "the icon is not a 256 pixel wide PNG: ${signature}")
endif()

function(run_installed out_result out_text)
    execute_process(COMMAND env XDG_CONFIG_HOME=${WORK_DIR}/home HOME=${WORK_DIR}/home
        ${prefix}/bin/powerlane --headless --scene 2 --seconds 2 --seed 1
        WORKING_DIRECTORY ${WORK_DIR}/home
        RESULT_VARIABLE code OUTPUT_VARIABLE text ERROR_VARIABLE text)
    set(${out_result} ${code} PARENT_SCOPE)
    set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

run_installed(code text)
if(NOT code EQUAL 0 OR NOT text MATCHES "scene 2 \\(Map1\\)")
    message(FATAL_ERROR "the installed program failed (${code}): ${text}")
endif()
if(text MATCHES "Failed to load")
    message(FATAL_ERROR "the installed program lacks its clips: ${text}")
endif()

file(WRITE ${data}/content/Scenes/Map1.json "{")
run_installed(code text)
if(NOT code EQUAL 1 OR NOT text MATCHES "Scenes/Map1")
    message(FATAL_ERROR "a damaged install still ran (${code}): ${text}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
