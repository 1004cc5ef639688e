// Linked into every executable of the AddressSanitizer build, nowhere else.
// LeakSanitizer checks at exit, after the GL drivers (Mesa's llvmpipe and gallium modules,
// LLVM) have been unloaded with dlclose: their leaks then show frames of no module, which
// no suppression can name. A dlclose that unloads nothing keeps every module mapped until the
// check, so lsan.supp can name the libraries those leaks come from.
extern "C" int dlclose(void*) { return 0; }
