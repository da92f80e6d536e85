"""The program's exit statuses, the DOS errorlevel a batch file reads, as the
tests expect them."""

EXIT_ALL_PARKED = 0           # also the usage path
EXIT_NOT_ALL_PARKED = 1
EXIT_INVALID_ARGUMENT = 2
EXIT_NO_CONTROLLER = 3
EXIT_OLD_PROCESSOR = 4
EXIT_MULTITASKER = 5           # Windows or OS/2 runs: one line, nothing done
EXIT_PROGRAM_DAMAGED = 6       # VELDOR.COM failed its own check: one line, nothing done
