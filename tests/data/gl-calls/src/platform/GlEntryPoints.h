// A table of one entry point, of which only glClear (1.1) and not glUseProgram is routed.
#define SILLOW_GL_ENTRY_POINTS(X) \
  X(PFNGLUSEPROGRAMPROC, glUseProgram, true)
#define glClear(...) callGl(::glClear __VA_OPT__(, ) __VA_ARGS__)
