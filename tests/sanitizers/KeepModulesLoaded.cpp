// Linked into every executable of the AddressSanitizer build, nowhere else.
// LeakSanitizer checks at exit, after the GL driver (Mesa's llvmpipe and gallium modules,
// LLVM under them, the GLX and EGL vendor libraries) has been unloaded with dlclose: its
// leaks then show frames of no module, which no suppression can name. This dlclose keeps
// those modules mapped until the check, so lsan.supp can name them. The LV2 instrument stays
// too: like the show, it keeps its one-time tables (sinc kernel, phase sets) until the process
// ends, reachable from its globals only while it is mapped. Every other module (SDL's X11
// libraries among them, which it loads again later) is unloaded as usual.

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <initializer_list>

namespace {

bool keptModule(void* handle) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return false;
  for (const char* part :
       {"_dri.so", "libgallium", "libLLVM", "libGLX_mesa", "libEGL_mesa", "libglapi", "sillow-synth.so"})
    if (std::strstr(map->l_name, part)) return true;
  return false;
}

}  // namespace

extern "C" int dlclose(void* handle) noexcept {
  static const auto unload = reinterpret_cast<int (*)(void*)>(dlsym(RTLD_NEXT, "dlclose"));
  return keptModule(handle) ? 0 : unload(handle);
}
