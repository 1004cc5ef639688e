#pragma once

// Uploads the matrix uniforms of the current program (no-op without a current record).
void feedMatrixUniforms();
