# The browser build: the game, the web backends and a main that the page's animation frames drive.
# tools/web.sh configures it with emscripten's toolchain, and packs the content apart from it.

file(GLOB web_backend_sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/engine/backend/web/*.cpp)
# The rest of engine/backend/ is shared with the desktop: the sound devices and everything that
# draws, whose GL ES 3.0 subset is WebGL 2. Only the GLFW window stays out.
file(GLOB shared_backend_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/engine/backend/*.cpp)
list(FILTER shared_backend_sources EXCLUDE REGEX "/Glfw[^/]*\\.cpp$")
list(APPEND web_backend_sources ${shared_backend_sources})
add_library(engine_web STATIC ${web_backend_sources})
target_link_libraries(engine_web PUBLIC engine)

file(GLOB web_app_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/app/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/web/*.cpp)
# The page has no command line: the terminal's main, runner and options parser stay out.
list(FILTER web_app_sources EXCLUDE REGEX "/app/(main|Runner|WindowRunner|CommandLine|PngFile)\\.cpp$")
add_executable(powerlane ${web_app_sources})
target_link_libraries(powerlane PRIVATE game engine_web)
target_compile_definitions(powerlane PRIVATE POWERLANE_VERSION="${PROJECT_VERSION}"
    POWERLANE_CONTENT_DIR="/content" POWERLANE_GENERATED_DIR="/generated")
set_target_properties(powerlane PROPERTIES SUFFIX ".js")
target_link_options(powerlane PRIVATE
    -sUSE_GLFW=3 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString -lopenal -lidbfs.js -lhtml5
    # The content package's own script fills the file system through the module's calls.
    -sFORCE_FILESYSTEM=1)
