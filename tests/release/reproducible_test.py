#!/usr/bin/env python3
"""The release is the same byte for byte from every build: two fresh build
folders, configured and built one after the other at other paths and other
times, give the same VELDOR.ZIP and VELDOR.IMG as the build under test. And
the sources in the package are whole: SOURCES.ZIP unpacked, without git,
they build the same VELDOR.COM as the one in the package (with the release
turned off, as the configure without it asks). A `git status`,
which refreshes git's index, leaves a built release alone: the next build
neither configures again nor packs again."""

import io
import os
import shutil
import subprocess
import sys
import zipfile

sys.dont_write_bytecode = True  # nothing generated in the source tree
from release_files import Checks, arguments

RELEASE_FILES = ["VELDOR.ZIP", "VELDOR.IMG"]


def build(cmake: str, source, folder, target: str, *options: str) -> None:
    shutil.rmtree(folder, ignore_errors=True)
    for command in ([cmake, "-S", str(source), "-B", str(folder), "-DVELDOR_SANITIZE=OFF", *options],
                    [cmake, "--build", str(folder), "--target", target, "-j2"]):
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)


def unpacked_sources(package, work):
    unpacked = work / "unpacked"
    shutil.rmtree(unpacked, ignore_errors=True)
    with zipfile.ZipFile(package) as archive:
        sources = archive.read("SOURCE/VELDOR/SOURCES.ZIP")
    with zipfile.ZipFile(io.BytesIO(sources)) as archive:
        archive.extractall(unpacked)
    return unpacked


def configure_without_git(cmake: str, unpacked, work) -> subprocess.CompletedProcess:
    """Sources without git cannot make the release: the configure says so."""
    folder = work / "without-git"
    shutil.rmtree(folder, ignore_errors=True)
    return subprocess.run([cmake, "-S", str(unpacked), "-B", str(folder)],
                          capture_output=True, text=True)


def program_from_packed_sources(cmake: str, unpacked, work) -> bytes:
    build(cmake, unpacked, work / "from-package", "veldor_com", "-DVELDOR_RELEASE=OFF")
    return (work / "from-package" / "dos" / "VELDOR.COM").read_bytes()


def git_index(source):
    completed = subprocess.run(["git", "-C", str(source), "rev-parse", "--path-format=absolute",
                                "--git-path", "index"], check=True, capture_output=True, text=True)
    return completed.stdout.strip()


def build_after_index_refresh(cmake: str, source, folder) -> str:
    """What a build of the release prints once git's index was written anew."""
    os.utime(git_index(source))
    return subprocess.run([cmake, "--build", str(folder), "--target", "release", "-j2"],
                          check=True, capture_output=True, text=True).stdout


def main() -> int:
    options = arguments(__doc__)
    checks = Checks()
    work = options.build / "tests" / "release" / "reproducible"
    folders = [work / "first", work / "second"]
    for folder in folders:
        build(options.cmake, options.source, folder, "release")
    for name in RELEASE_FILES:
        built = (options.build / name).read_bytes()
        for folder in folders:
            checks.expect((folder / name).read_bytes() == built,
                          f"{name} from {folder.name} differs from {options.build / name} "
                          "(or that one is older than the sources: build first)")
    printed = build_after_index_refresh(options.cmake, options.source, folders[0])
    for work_done in ("Configuring", "Packing", "Making the floppy"):
        checks.expect(work_done not in printed,
                      f"after a refresh of git's index the build printed {work_done!r}:\n{printed}")
    package = options.build / "VELDOR.ZIP"
    with zipfile.ZipFile(package) as archive:
        packed_program = archive.read("BIN/VELDOR.COM")
    unpacked = unpacked_sources(package, work)
    refused = configure_without_git(options.cmake, unpacked, work)
    checks.expect(refused.returncode != 0 and "-DVELDOR_RELEASE=OFF" in refused.stderr,
                  "the package's sources, without git, configured without a word of the release: "
                  f"status {refused.returncode}\n{refused.stderr}")
    checks.expect(program_from_packed_sources(options.cmake, unpacked, work) == packed_program,
                  "the package's sources build another VELDOR.COM than the one it holds")
    status = checks.report("reproducible")
    if status == 0:
        shutil.rmtree(work)
    return status


if __name__ == "__main__":
    sys.exit(main())
