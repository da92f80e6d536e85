"""The project's version, read from its one home, cmake/version.cmake."""

import os
import re


def project_version(source) -> str:
    with open(os.path.join(str(source), "cmake", "version.cmake")) as f:
        return re.search(r"set\(VELDOR_VERSION ([0-9.]+)\)", f.read()).group(1)
