#pragma once

struct Cli_options;

// The same command on several boards at once, one process per board (each procedure waits
// in its own event loop): their progress on one line, a result line as each ends, then the
// summary; the exit code is that of the first port, in the order given, that failed. Ctrl+C
// reaches every board's process, and each stops as its busy button would stop it.
int run_several(const Cli_options& options);
