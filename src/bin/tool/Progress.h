#pragma once
// The progress bar of the tool's long exports: one line on stderr, drawn only on a terminal.

// Shows `done` of `total` steps; the last step ends the line.
void showProgress(long done, long total);
