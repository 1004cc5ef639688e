#pragma once

// Takes the stacks' matrices for the current program's matrix uniforms (no-op without a current
// record). They are sent before the next GL call that draws, compiles a display list or leaves
// the program (platform's gBeforeProgramUse), so of the feeds a spawned copy and the transforms
// under it make before one draw only the last is sent; the program holds at every draw what it
// would hold had each feed sent at once.
void feedMatrixUniforms();

// Sends what the last feed took, unless sent already; for code that reads uniforms back.
void sendPendingMatrixUniforms();
