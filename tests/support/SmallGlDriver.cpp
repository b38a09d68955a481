// Loaded before the GL library (LD_PRELOAD), it makes the driver say it draws at most
// 800x800 pixels, as a small or old GPU's does; everything else is the real driver's.
#include <dlfcn.h>

#include <GLES3/gl3.h>

extern "C" void glGetIntegerv(GLenum name, GLint* data) {
    using Real = void (*)(GLenum, GLint*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "glGetIntegerv"));
    real(name, data);
    if (name == GL_MAX_VIEWPORT_DIMS) {
        data[0] = 800;
        data[1] = 800;
    }
}
