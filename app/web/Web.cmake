# The browser build: the game, the web backends and a main that the page's animation frames drive.
# tools/web.sh configures it with emscripten's toolchain and stages the content it packs.
set(POWERLANE_WEB_CONTENT "" CACHE PATH "Staged content folder packed into the page's data file")

file(GLOB web_backend_sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/engine/backend/web/*.cpp)
# The renderer is shared with the desktop; its GL ES 3.0 subset is WebGL 2.
set(web_shared_backends OpenALAudioDevice.cpp NullAudioDevice.cpp GlesRenderer.cpp)
foreach(source ${web_shared_backends})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/engine/backend/${source})
        list(APPEND web_backend_sources ${CMAKE_CURRENT_SOURCE_DIR}/engine/backend/${source})
    endif()
endforeach()
file(GLOB gles_helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/engine/backend/Gles*.cpp)
list(APPEND web_backend_sources ${gles_helpers})
list(REMOVE_DUPLICATES web_backend_sources)
add_library(engine_web STATIC ${web_backend_sources})
target_link_libraries(engine_web PUBLIC engine)

file(GLOB web_app_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/app/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/web/*.cpp)
# The page has no command line: the terminal's main, runner and options parser stay out.
list(FILTER web_app_sources EXCLUDE REGEX "/app/(main|Runner|CommandLine)\\.cpp$")
add_executable(powerlane ${web_app_sources})
target_link_libraries(powerlane PRIVATE game engine_web)
target_compile_definitions(powerlane PRIVATE POWERLANE_VERSION="${PROJECT_VERSION}"
    POWERLANE_CONTENT_DIR="/content")
set_target_properties(powerlane PROPERTIES SUFFIX ".js")
target_link_options(powerlane PRIVATE
    -sUSE_GLFW=3 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web -sEXIT_RUNTIME=0 -lopenal -lidbfs.js -lhtml5
    "SHELL:--preload-file ${POWERLANE_WEB_CONTENT}@/content")
set_property(TARGET powerlane APPEND PROPERTY LINK_DEPENDS ${POWERLANE_WEB_CONTENT}/.staged)
