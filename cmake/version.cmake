# The one version number of the project. The program's screens and usage
# text, the manual, the package and veldor-sim all give this one: every
# compile of the program and of veldor-sim gets it as VELDOR_VERSION, through
# the one definition below (add_compile_definitions, or -D before it).
set(VELDOR_VERSION 1.1)
set(VELDOR_VERSION_DEFINITION VELDOR_VERSION="${VELDOR_VERSION}")
# The date of this release: the manual's, the LSM's Entered-date and the time
# of every file in the package and on the floppy.
set(VELDOR_RELEASE_DATE 2026-12-22)
